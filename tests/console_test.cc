// The console of the built tool as a person or a script sees it: written to
// a pipe (the fast path that writes runs of line counts straight into the
// console buffer) and shown on a terminal (a tmux pane).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <random>
#include <thread>

#include "tests/binary_run.h"
#include "tests/test_util.h"

namespace {

// A log of lines timed lines, enough for the counter to pass from one digit
// to five (the runs of the fast path start at 10 and turn at each 100; their
// texts are kept from run to run, and block to block, with the digits before
// the last two changed where they differ).
std::string CountedLog(int lines) {
  std::string log;
  for (int i = 0; i < lines; ++i) {
    log += i % 3 == 0 ? "12:00:00  Address:  2:50/1\r\n"
                      : "12:00:01  Recv: a.pkt (10), CPS: 5\r\n";
  }
  return log;
}

// Runs the shell command; false when it could not run or failed.
bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

TEST(Console, PipeGetsTheBytesOfTheCapturedConsole) {
  ScopedTempDir dir;
  for (int lines : {0, 9, 10, 99, 100, 250, 1234, 12345}) {
    SCOPED_TRACE(lines);
    WriteFile("log.txt", CountedLog(lines));
    // Through a pipe: the console is no terminal, every count is written
    // (in the platform's line ends, which RunBinary gives as "\n").
    BinaryResult run = RunBinary({"log.txt", "/s:summary.txt"});
    ASSERT_EQ(run.status, 0);
    std::string piped = run.console;
    std::string pipedSummary = ReadFile("summary.txt");
    RunResult captured = RunInProcess({"log.txt", "/s:summary.txt"});
    EXPECT_EQ(piped, captured.console);
    EXPECT_EQ(pipedSummary, ReadFile("summary.txt"));
  }
}

TEST(Console, TerminalShowsTheLastCount) {
  if (!Shell("command -v tmux > /dev/null 2>&1")) {
    GTEST_SKIP() << "tmux is not installed: the terminal test is skipped";
  }
  ScopedTempDir dir;
  WriteFile("log.txt", CountedLog(1234));
  const std::string session =
      "korvath-console-" + std::to_string(std::random_device{}() % 1000000);
  const std::string tmux = "tmux -L " + session + " ";
  // The pane runs the tool, then waits, so that its screen can be read.
  ASSERT_TRUE(Shell(tmux + "new-session -d -x 100 -y 30 -s " + session +
                    " 'cd " + dir.path() + " && " + KORVATH_BINARY +
                    " log.txt /s:summary.txt; echo EXIT $?; sleep 30'"));
  std::string screen;
  for (int i = 0; i < 100; ++i) {
    Shell(tmux + "capture-pane -p -t " + session + " > screen.txt");
    screen = ReadFile("screen.txt");
    if (screen.find("EXIT") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Shell(tmux + "kill-server");
  // The backspaces have moved the cursor back over the blanks: the count
  // stands right-aligned in the counter's eight columns.
  EXPECT_NE(screen.find("Line:     1234"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Processed."), std::string::npos) << screen;
  EXPECT_NE(screen.find("All done!"), std::string::npos) << screen;
  EXPECT_NE(screen.find("EXIT 0"), std::string::npos) << screen;
}

}  // namespace
