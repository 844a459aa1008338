// Helpers shared by the tests.
#include "tests/test_util.h"

#include <dirent.h>
#include <sys/wait.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/run.h"
#include "platform/log_input.h"
#include "platform/platform.h"
#include "scan/log_pass.h"
#include "settings/run_settings.h"

ScopedTempDir::ScopedTempDir(bool enter) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "korvath_test_XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  path_ = buffer.data();
  if (enter) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  if (!previous_.empty()) std::filesystem::current_path(previous_, error);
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

RunResult RunInProcess(const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  storage.push_back("korvath");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  RunResult result;
  PlatConsoleCapture(&result.console);
  PlatErrorCapture(&result.errors);
  result.status = RunKorvath(static_cast<int>(storage.size()), argv.data());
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
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string GzipOf(const std::string& data) {
  z_stream z{};
  // 16 + the largest window: a gzip member.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8,
               Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

std::string XzOf(const std::string& data) {
  std::string packed(lzma_stream_buffer_bound(data.size()), '\0');
  size_t size = 0;
  lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                          reinterpret_cast<const uint8_t*>(data.data()),
                          data.size(), reinterpret_cast<uint8_t*>(packed.data()),
                          &size, packed.size());
  packed.resize(size);
  return packed;
}

std::string ZstdOf(const std::string& data) {
  std::string packed(ZSTD_compressBound(data.size()), '\0');
  packed.resize(
      ZSTD_compress(packed.data(), packed.size(), data.data(), data.size(), 1));
  return packed;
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
  Settings.logInputs.clear();
  return console;
}
