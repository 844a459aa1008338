// Helpers shared by the tests.
#include "tests/test_util.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "driver/run.h"
#include "platform/log_input.h"
#include "platform/platform.h"
#include "scan/log_pass.h"
#include "settings/run_settings.h"

// Gives tests a throwaway folder, whole-file access and runs of the tool's code with the output
// captured. RunInProcess enters through an argument vector as a program start would, while
// ScanMessages builds a log for ScanLogText, which feeds it to the log pass through the global
// Settings. Names are taken relative to the current folder, so a test makes its ScopedTempDir
// before it calls these. Each capture writes into a local string and is switched off before that
// string is handed back.
ScopedTempDir::ScopedTempDir(bool enter) {
  // create_directory makes the folder only when no entry has its name, so
  // a name that another test run took is tried again.
  static std::mt19937_64 random(std::random_device{}());
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; path_.empty(); ++attempt) {
    // create_directory gives false for a taken name and for a real failure alike, so the tries are
    // bounded: after 100 of them the process ends instead of looping forever.
    if (attempt == 100) std::abort();
    std::filesystem::path candidate =
        base / ("korvath_test_" + std::to_string(random() % 100000000));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
    }
  }
  if (enter) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  // The folder is left before it is removed, as some systems refuse to delete a current directory.
  // previous_ is empty when enter was false. The error code overloads keep the destructor from
  // throwing.
  if (!previous_.empty()) std::filesystem::current_path(previous_, error);
  // Without the owner's rights, which a test may have taken away, remove_all couldn't empty the
  // folder.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::string ScopedTempDir::Path(const std::string& name) const {
  return path_ + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // symlink_status doesn't follow links, so a link whose target is gone still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunArgv::RunArgv(const std::vector<std::string>& args) {
  storage_.push_back("korvath");
  storage_.insert(storage_.end(), args.begin(), args.end());
  // Pointers are taken only once storage_ is complete, since a later push_back could move the
  // strings and leave argv_ dangling. The null entry that follows isn't part of count().
  for (std::string& arg : storage_) argv_.push_back(arg.data());
  argv_.push_back(nullptr);
}

std::map<std::string, std::string> FilesBut(
    const std::vector<std::string>& inputs) {
  std::map<std::string, std::string> files;
  for (const std::string& name : ListDir(".")) {
    if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) {
      files[name] = ReadFile(name);
    }
  }
  return files;
}

RunResult RunInProcess(const std::vector<std::string>& args) {
  RunArgv argv(args);
  RunResult result;
  PlatConsoleCapture(&result.console);
  PlatErrorCapture(&result.errors);
  result.status = RunKorvath(argv.count(), argv.data());
  PlatErrorCapture(nullptr);
  PlatConsoleCapture(nullptr);
  return result;
}

std::string BannerText() {
  return std::string("KORVATH: ") + ProgramTitle + "\nVersion " +
         ProgramVersion + ". Compiled:  " + BuildDate + " " + BuildTime +
         "\n\n" + ProgramNotice + "\n";
}

int RunShell(const std::string& command) {
  std::string output;
  return PlatRunProgram({"/bin/sh", "-c", command}, &output);
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string SourcePath(const std::string& relative) {
#ifdef KORVATH_SOURCE_DIR
  return std::string(KORVATH_SOURCE_DIR) + "/" + relative;
#else
  return relative;
#endif
}

std::string ScanMessages(const std::vector<std::string>& messages,
                         const std::string& time) {
  std::string log;
  for (const std::string& message : messages) {
    log += time + "  " + message + "\r\n";
  }
  return ScanLogText(log);
}

std::string ScanLogText(const std::string& log) {
  WriteFile("scanned.log", log);
  Settings.logInputs.push_back(StartLogInput(PlatOpenShared("scanned.log")));
  std::string console;
  PlatConsoleCapture(&console);
  ScanLog();
  PlatConsoleCapture(nullptr);
  for (LogInput* input : Settings.logInputs) CloseLogInput(input);
  // Settings outlives this call; inputs left in the list would be scanned again, already closed,
  // by the next one.
  Settings.logInputs.clear();
  return console;
}
