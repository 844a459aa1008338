// Runs of the tool in a child process.
#include "tests/child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/test_util.h"

ChildResult RunInChild(const std::function<int()>& body, double limitSeconds,
                       double killAfterSeconds, int signalNumber) {
  ChildResult result;
  char consoleName[] = "/tmp/korvath_console_XXXXXX";
  int console = mkstemp(consoleName);
  if (console < 0) return result;
  // Text still buffered here would be copied into the child by fork, and a flush there would put
  // it into the captured console.
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    dup2(console, STDOUT_FILENO);
    close(console);
    // _exit skips the exit handlers and static destructors of the copied test process. It doesn't
    // flush stdio either, so body must flush what it prints.
    _exit(body());
  }
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                         start)
        .count();
  };
  // A negative time counts as a signal already sent, so the loop never sends one.
  bool signalled = killAfterSeconds < 0;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child runs, which lets one loop watch both time
  // limits. After a failed fork the loop is skipped.
  while (child > 0 && waitpid(child, &status, WNOHANG) == 0) {
    if (!signalled && elapsed() >= killAfterSeconds) {
      kill(child, signalNumber);
      signalled = true;
    }
    if (elapsed() > limitSeconds) {
      result.hung = true;
      kill(child, SIGKILL);
      // This wait blocks until the killed child is reaped and fills status, so a hung run normally
      // also reports SIGKILL as its signal.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(console);
  result.console = ReadFile(consoleName);
  unlink(consoleName);
  if (child <= 0) return result;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ChildResult RunToolInChild(const std::vector<std::string>& args,
                           double limitSeconds, double killAfterSeconds,
                           int signalNumber) {
  return RunInChild(
      [&] {
        std::vector<char*> argv;
        std::string program = KORVATH_BINARY;
        argv.push_back(program.data());
        // execv takes pointers to writable characters, so the arguments are copied; the copies
        // must outlive the call.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; 127 then becomes the child's exit status.
        return 127;
      },
      limitSeconds, killAfterSeconds, signalNumber);
}

std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : ListDir(folder)) {
    // With a start position of 0, rfind can match only at the beginning of the name.
    if (name.rfind("_ta", 0) == 0) names.push_back(name);
  }
  return names;
}
