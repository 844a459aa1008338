// Tests of the file services on Windows (built into the Windows build's unit
// tests only): share modes, replacing files, the forms of a path, devices
// and long paths.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "tests/test_util.h"

namespace {

// The pieces of a text stream up to its end.
std::string ReadAll(PlatFile* file) {
  std::string text;
  std::string_view piece;
  while (PlatReadLinePiece(file, &piece)) text += piece;
  return text;
}

// Opens a file as the mailer opens its log: for appending, letting others
// read only.
HANDLE OpenAsMailer(const wchar_t* path) {
  return ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Append(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                          &written, nullptr));
  ASSERT_EQ(written, bytes.size());
}

TEST(WindowsFiles, LogReadWhileTheMailerWritesIt) {
  ScopedTempDir dir;
  WriteFile("log.txt", "one\r\n");
  // The mailer holds the log open for writing: the shared open still reads
  // it, where a plain read-only open is refused.
  HANDLE mailer = OpenAsMailer(L"log.txt");
  ASSERT_NE(mailer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(PlatOpenTextRead("log.txt"), nullptr);
  PlatFile* log = PlatOpenShared("log.txt");
  ASSERT_NE(log, nullptr);
  // It goes on writing, and could rename or delete it: nothing is denied.
  Append(mailer, "two\r\n");
  ::CloseHandle(mailer);
  EXPECT_EQ(ReadAll(log), "one\ntwo\n");
  EXPECT_TRUE(::MoveFileW(L"log.txt", L"log.old"));
  PlatClose(log);
  // Opened first by us, the log still opens for the mailer.
  log = PlatOpenShared("log.old");
  ASSERT_NE(log, nullptr);
  mailer = OpenAsMailer(L"log.old");
  EXPECT_NE(mailer, INVALID_HANDLE_VALUE);
  ::CloseHandle(mailer);
  PlatClose(log);
}

TEST(WindowsFiles, ReportOverAnExistingFileAndRenameOverAnOlderOne) {
  ScopedTempDir dir;
  WriteFile("report.txt", std::string(1000, 'x'));
  PlatFile* report = PlatCreateText("report.txt");
  ASSERT_NE(report, nullptr);
  PlatWrite(report, "new\n");
  EXPECT_TRUE(PlatClose(report));
  EXPECT_EQ(ReadFile("report.txt"), "new\r\n");

  // A personal file replaces its older file in one move.
  WriteFile("old.txt", "OLD");
  WriteFile("_taXYZ", "NEW");
  EXPECT_TRUE(PlatRename("_taXYZ", "old.txt"));
  EXPECT_EQ(ReadFile("old.txt"), "NEW");
  EXPECT_FALSE(PlatExists("_taXYZ"));
}

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

TEST(WindowsFiles, PathForms) {
  ScopedTempDir dir;
  std::filesystem::create_directories("out/sub");
  const std::string here = std::filesystem::current_path().string();
  ASSERT_TRUE(here.size() > 2 && here[1] == ':') << here;
  struct Case {
    std::string path;    // as typed
    const char* landed;  // where the file is, from the folder
  } cases[] = {
      {"out\\a.txt", "out/a.txt"},                  // backslashes
      {"out/b.txt", "out/b.txt"},                   // forward slashes
      {"out\\sub\\..\\c.txt", "out/c.txt"},         // ..\ .
      {"out/sub\\../d.txt", "out/d.txt"},           // both, mixed
      {here + "\\out\\sub\\e.txt", "out/sub/e.txt"},  // a drive letter
      {ForwardSlashes(here) + "/f.txt", "f.txt"},   // C:/...
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PlatFile* file = PlatCreateText(c.path.c_str());
    ASSERT_NE(file, nullptr);
    PlatWrite(file, "x\n");
    EXPECT_TRUE(PlatClose(file));
    EXPECT_TRUE(PlatExists(c.path.c_str()));
    EXPECT_EQ(ReadFile(c.landed), "x\r\n");
  }
}

TEST(WindowsFiles, SameFileUnderAnotherSpelling) {
  ScopedTempDir dir;
  std::filesystem::create_directory("out");
  WriteFile("out/a.txt", "a");
  WriteFile("out/b.txt", "b");
  const std::string whole = std::filesystem::current_path().string();
  EXPECT_TRUE(PlatSameFile("out\\a.txt", "OUT/A.TXT"));
  EXPECT_TRUE(PlatSameFile("out\\a.txt", (whole + "\\out\\.\\a.txt").c_str()));
  EXPECT_FALSE(PlatSameFile("out\\a.txt", "out\\b.txt"));
  // A report not there yet is told by its text.
  EXPECT_FALSE(PlatSameFile("out\\a.txt", "out\\new.txt"));
}

TEST(WindowsFiles, DeviceNamesAreWrittenToTheDevice) {
  ScopedTempDir dir;
  // CON is the console, which a run under a pipe (wine under ctest) has
  // not: there it is left out.
  DWORD mode;
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  bool haveConsole = console != INVALID_HANDLE_VALUE &&
                     ::GetConsoleMode(console, &mode) != 0;
  if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
  for (const char* device : {"NUL", "nul", "CON"}) {
    SCOPED_TRACE(device);
    if (!haveConsole && std::string(device) == "CON") continue;
    PlatFile* file = PlatCreateText(device);
    ASSERT_NE(file, nullptr);
    PlatWrite(file, "");
    EXPECT_TRUE(PlatClose(file));
  }
  // Runs whose report names the device: no error, and no file of that
  // name.
  WriteFile("log.txt", ReadFile(SourcePath("examples/brindle.log")));
  for (const char* report : {"/o:NUL", "/s:nul", "/i:NUL"}) {
    SCOPED_TRACE(report);
    RunResult result = RunInProcess({"log.txt", report});
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.console.find("Can't"), std::string::npos)
        << result.console;
    EXPECT_EQ(ListDir("."), std::vector<std::string>{"log.txt"});
  }
}

TEST(WindowsFiles, PathsLongerThanTheOldLimit) {
  ScopedTempDir dir;
  // Three folders of 100 characters and a file: past 260 characters as
  // typed, and further once made whole.
  const std::string folder(100, 'd');
  std::string path;
  for (int i = 0; i < 3; ++i) {
    path += folder + std::to_string(i) + "\\";
    std::wstring whole =
        L"\\\\?\\" + std::filesystem::current_path().wstring() + L"\\" +
        std::filesystem::path(path).wstring();
    ASSERT_TRUE(::CreateDirectoryW(whole.c_str(), nullptr));
  }
  const std::string report = path + "report.txt";
  const std::string moved = path + "moved.txt";
  ASSERT_GT(report.size(), 300u);
  PlatFile* file = PlatCreateText(report.c_str());
  ASSERT_NE(file, nullptr);
  PlatWrite(file, "long\n");
  EXPECT_TRUE(PlatClose(file));
  EXPECT_TRUE(PlatExists(report.c_str()));
  EXPECT_TRUE(PlatRename(report.c_str(), moved.c_str()));
  file = PlatOpenTextRead(moved.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file), "long\n");
  PlatClose(file);
  EXPECT_TRUE(PlatDelete(moved.c_str()));
  EXPECT_FALSE(PlatExists(moved.c_str()));
}

}  // namespace
