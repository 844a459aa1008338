// Helpers shared by the unit and end-to-end tests: a temporary folder that
// is removed afterwards, whole-file reads and writes, and runs of the tool
// in process or as the built binary.
#ifndef KORVATH_TESTS_TEST_UTIL_H_
#define KORVATH_TESTS_TEST_UTIL_H_

#include <map>
#include <string>
#include <vector>

// Makes a new folder of a name no other has under the system's temporary
// folder and, with
// enter set, makes it the current directory; both are undone on
// destruction.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(bool enter = true);
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  // path/name inside the folder.
  std::string Path(const std::string& name) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteFile(const std::string& path, const std::string& bytes);
// The whole file; empty when it can't be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListDir(const std::string& path);

// The argument vector of a run: "korvath" and args, as main gets them.
class RunArgv {
 public:
  explicit RunArgv(const std::vector<std::string>& args);
  int count() const { return static_cast<int>(storage_.size()); }
  char** data() { return argv_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

// Every file of the current folder but those named: name to bytes.
std::map<std::string, std::string> FilesBut(
    const std::vector<std::string>& inputs);

struct RunResult {
  int status = -1;
  std::string console;
  std::string errors;  // standard error
};

// Runs the tool in this process with args after the program name, capturing
// the console and standard error.
RunResult RunInProcess(const std::vector<std::string>& args);

// Writes log into "scanned.log" of the current folder and reads it with the
// log pass (ScanLog) into the streams already open, as a run would: the way
// to test the dispatcher and the recording of transfers on the product's
// own path. Gives the console, captured.
std::string ScanLogText(const std::string& log);
// The same for messages written as the timed lines of a log, each stamped
// time.
std::string ScanMessages(const std::vector<std::string>& messages,
                         const std::string& time = "12:00:00");

// The console text the banner prints, with this build's date and time.
std::string BannerText();

// The exit status of a command of the POSIX shell (-1 when it didn't exit,
// or where there is no such shell: a Windows build).
int RunShell(const std::string& command);
// text quoted for the shell.
std::string ShellQuoted(const std::string& text);

// A path inside the source tree.
std::string SourcePath(const std::string& relative);

#endif  // KORVATH_TESTS_TEST_UTIL_H_
