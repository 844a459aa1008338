// A failing machine as an operator meets it, through the built binary: a
// report on an input, two reports on one path, a full device, a full file
// system, a FIFO as the files list, and SIGINT or SIGTERM in the middle of
// a run on a large log. Every file the run could not write whole is named,
// the exit status says so, and no older personal file is lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "tests/child_run.h"
#include "tests/test_util.h"

namespace {

constexpr double kLimitSeconds = 120;

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// p<n>.txt
std::string PersonalName(int n) {
  std::string name = "p";
  name += std::to_string(n);
  name += ".txt";
  return name;
}

// The console after the banner.
std::string AfterBanner(const ChildResult& result) {
  return result.console.substr(
      std::min(result.console.size(), BannerText().size()));
}

// A log of the generator's (same seed, same bytes) and an address list of
// its busiest addresses, each with a personal file p<n>.txt.
struct GeneratedLog {
  std::string log;
  std::string list;
};

GeneratedLog Generate(const std::string& size, int addresses) {
  ScopedTempDir dir;
  std::string command = std::string(KORVATH_GEN_LOG) + " --seed 7 " + size +
                        " log.txt > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  GeneratedLog generated{ReadFile("log.txt"), ""};
  std::map<std::string, int> counts;
  const std::string kAddress = "Address:  ";
  for (size_t at = generated.log.find(kAddress); at != std::string::npos;
       at = generated.log.find(kAddress, at + 1)) {
    size_t from = at + kAddress.size();
    size_t end = generated.log.find_first_of("\r\n ", from);
    ++counts[generated.log.substr(from, end - from)];
  }
  std::multimap<int, std::string> busiest;
  for (const auto& [address, count] : counts) busiest.emplace(-count, address);
  int n = 0;
  for (const auto& [count, address] : busiest) {
    if (++n > addresses) break;
    generated.list += address;
    generated.list += ' ';
    generated.list += PersonalName(n);
    generated.list += " NATRF\r\n";
  }
  return generated;
}

const GeneratedLog& SmallLog() {
  static const GeneratedLog log = Generate("2M", 8);
  return log;
}

// The reports of a clean run over the small log: name to bytes.
std::map<std::string, std::string> CleanReports() {
  static const std::map<std::string, std::string> reports = [] {
    ScopedTempDir dir;
    WriteFile("log.txt", SmallLog().log);
    WriteFile("list.txt", SmallLog().list);
    ChildResult result = RunToolInChild(
        {"log.txt", "/o:files.txt", "/s:summary.txt", "/i:info.txt",
         "/p:list.txt"},
        kLimitSeconds);
    EXPECT_EQ(result.status, kExitOk);
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDir(".")) {
      if (name != "log.txt" && name != "list.txt") files[name] = ReadFile(name);
    }
    return files;
  }();
  return reports;
}

TEST(Reliability, ReportOnAnInputOrOnAnotherReportIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"the log as its own files list", {"t.log", "/o:t.log"},
       "Can't write t.log: the same file as t.log\n"},
      {"the log by another path", {"t.log", "/s:./t.log"},
       "Can't write ./t.log: the same file as t.log\n"},
      {"the log by a hard link", {"t.log", "/i:link.log"},
       "Can't write link.log: the same file as t.log\n"},
      {"the language file", {"t.log", "/l:t.lng", "/i:t.lng"},
       "Can't write t.lng: the same file as t.lng\n"},
      {"the address list", {"t.log", "/p:list.txt", "/o:list.txt"},
       "Can't write list.txt: the same file as list.txt\n"},
      {"two reports on one new path", {"t.log", "/s:x.txt", "/i:x.txt"},
       "Can't write x.txt: the same file as x.txt\n"},
      {"two reports on one existing file by two paths",
       {"t.log", "/o:old.txt", "/i:./old.txt"},
       "Can't write ./old.txt: the same file as old.txt\n"},
      {"the page over the log", {"t.log", "--html=t.log"},
       "Can't write t.log: the same file as t.log\n"},
      {"the daily table over the info", {"t.log", "/i:x.txt", "--daily=x.txt"},
       "Can't write x.txt: the same file as x.txt\n"},
      {"the page over the daily table",
       {"t.log", "--daily=old.txt", "--html=./old.txt"},
       "Can't write ./old.txt: the same file as old.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("t.log", ReadFile(SourcePath("examples/brindle.log")));
    WriteFile("t.lng", ReadFile(SourcePath("examples/brindle_de.lng")));
    WriteFile("list.txt", ReadFile(SourcePath("examples/addrlist.txt")));
    WriteFile("old.txt", "OLD");
    ASSERT_EQ(link("t.log", "link.log"), 0);
    std::map<std::string, std::string> before;
    for (const std::string& name : ListDir(".")) before[name] = ReadFile(name);
    ChildResult result = RunToolInChild(c.args, kLimitSeconds);
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_EQ(AfterBanner(result), c.message);
    std::map<std::string, std::string> after;
    for (const std::string& name : ListDir(".")) after[name] = ReadFile(name);
    EXPECT_EQ(after, before);  // nothing created, emptied or written
  }
}

// A read that fails is no end of the data: /proc/self/mem fails its first
// read with an I/O error. The run names the file, goes on as the issue of
// each input wants it and ends with status 1; no personal file is replaced
// after a log that was not read whole.
TEST(Reliability, ReadErrorsAreNamed) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"the log", {"/proc/self/mem", "/i:info.txt", "/p:list.txt"},
       "\nCan't read /proc/self/mem\n"},
      {"the address list", {"t.log", "/i:info.txt", "/p:/proc/self/mem"},
       "\nLoading address list...\nCan't read /proc/self/mem\n\n"
       "Processing log..."},
      {"the language file", {"t.log", "/i:info.txt", "/l:/proc/self/mem"},
       "Can't read language info from /proc/self/mem\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("t.log", ReadFile(SourcePath("examples/brindle.log")));
    WriteFile("list.txt", ReadFile(SourcePath("examples/addrlist.txt")));
    WriteFile("hub52.txt", "OLD");
    ChildResult result = RunToolInChild(c.args, kLimitSeconds);
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_TRUE(Contains(result.console, c.message)) << result.console;
    EXPECT_TRUE(result.console.ends_with("\nAll done!\n") ||
                Contains(result.console, "\nAll done!\n\nProcessing address"))
        << result.console;
    EXPECT_EQ(ReadFile("hub52.txt"), "OLD");
    EXPECT_TRUE(TemporaryFiles(".").empty());
  }
}

TEST(Reliability, FullDeviceAsEachReportIsNamed) {
  const std::map<std::string, std::string>& clean = CleanReports();
  const char* const kReports[] = {"/o:", "/s:", "/i:"};
  const char* const kNames[] = {"files.txt", "summary.txt", "info.txt"};
  for (int full = 0; full < 3; ++full) {
    SCOPED_TRACE(kReports[full]);
    ScopedTempDir dir;
    WriteFile("log.txt", SmallLog().log);
    std::vector<std::string> args = {"log.txt"};
    for (int i = 0; i < 3; ++i) {
      args.push_back(kReports[i] +
                     std::string(i == full ? "/dev/full" : kNames[i]));
    }
    ChildResult result = RunToolInChild(args, kLimitSeconds);
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_TRUE(Contains(result.console, "\nCan't write /dev/full\n"))
        << AfterBanner(result);
    EXPECT_TRUE(result.console.ends_with("\nAll done!\n"));
    // The other reports are written whole.
    for (int i = 0; i < 3; ++i) {
      if (i != full) {
        EXPECT_TRUE(ReadFile(kNames[i]) == clean.at(kNames[i])) << kNames[i];
      }
    }
  }
}

// A tmpfs of the given size at path, unmounted when it goes; mounted()
// is false where the test may not mount one.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const std::string& path, const std::string& size) : path_(path) {
    std::filesystem::create_directory(path);
    std::string options = "size=" + size;
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~ScopedTmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(Reliability, FullFileSystemForEachReportAndThePersonalFiles) {
  const std::map<std::string, std::string>& clean = CleanReports();
  struct Case {
    const char* name;
    std::vector<std::string> args;  // run in the folder "full"
    std::string fullReport;         // the report that doesn't fit
  } cases[] = {
      {"files list", {"/o:files.txt", "/s:../summary.txt"}, "files.txt"},
      {"summary", {"/s:summary.txt", "/i:../info.txt"}, "summary.txt"},
      {"info", {"/i:info.txt", "/o:../files.txt"}, "info.txt"},
      // Its rows are written on a thread of their own.
      {"CSV", {"--csv=report.csv", "/o:../files.txt"}, "report.csv"},
      {"personal files", {"/p:../list.txt", "/o:../files.txt"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("log.txt", SmallLog().log);
    WriteFile("list.txt", SmallLog().list);
    // 48 KB: the older personal files fit, their new copies beside them
    // don't; no report does.
    ScopedTmpfs full("full", "48k");
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    std::map<std::string, std::string> old;
    for (int n = 1; n <= 8; ++n) {
      std::string name = PersonalName(n);
      old[name] = clean.at(name);
      WriteFile("full/" + name, old[name]);
    }
    ASSERT_EQ(chdir("full"), 0);
    std::vector<std::string> args = {"../log.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildResult result = RunToolInChild(args, kLimitSeconds);
    std::string console = AfterBanner(result);
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_TRUE(TemporaryFiles(".").empty());
    for (const auto& [name, bytes] : old) {
      // Kept as it was, or replaced by the complete new file.
      std::string now = ReadFile(name);
      EXPECT_TRUE(now == bytes || now == clean.at(name)) << name;
    }
    if (c.fullReport.empty()) {
      // Each file that kept its older bytes is named (all of them here:
      // the older and the newer bytes are the same).
      EXPECT_TRUE(Contains(console, "\nCan't write p")) << console;
    } else {
      EXPECT_TRUE(Contains(console, "\nCan't write " + c.fullReport + "\n"))
          << console;
    }
    ASSERT_EQ(chdir(".."), 0);
    // The report outside the full file system is whole.
    for (const char* name : {"files.txt", "summary.txt", "info.txt"}) {
      if (FileExists(name)) {
        EXPECT_TRUE(ReadFile(name) == clean.at(name)) << name;
      }
    }
  }
}

// A large older report is replaced by a new file only where the file
// system has room for both until the older one's blocks are freed, which
// follows the new file's first writes; on a file system without that room
// it is emptied first, and a new report as large as the older one is
// written whole, over it.
TEST(Reliability, LargeOlderReportWithoutRoomBesideItIsEmptiedFirst) {
  ScopedTempDir dir;
  ScopedTmpfs small("small", "12m");
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string path = "small/report.txt";
  WriteFile(path, std::string(6 << 20, 'o'));
  struct stat older = {};
  ASSERT_EQ(stat(path.c_str(), &older), 0);
  PlatFile* file = PlatCreateText(path.c_str());
  ASSERT_NE(file, nullptr);
  const std::string line(98, 'n');
  constexpr size_t kLines = 62000;  // 6.2 MB with their CR LF
  for (size_t i = 0; i < kLines; ++i) PlatWriteLine(file, line + "\n");
  EXPECT_TRUE(PlatClose(file));
  struct stat now = {};
  ASSERT_EQ(stat(path.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, older.st_ino);
  EXPECT_EQ(static_cast<size_t>(now.st_size), kLines * (line.size() + 2));
}

TEST(Reliability, FifoAsFilesListGetsTheBytesOfAFile) {
  const std::map<std::string, std::string>& clean = CleanReports();
  ScopedTempDir dir;
  WriteFile("log.txt", SmallLog().log);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile("fifo"); });
  ChildResult result = RunToolInChild({"log.txt", "/o:fifo"}, kLimitSeconds);
  reader.join();
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_TRUE(received == clean.at("files.txt"));
  EXPECT_TRUE(TemporaryFiles(".").empty());
}

TEST(Reliability, SignalsLeaveNoTemporaryFileAndEveryOlderFile) {
  // Large enough that a run lasts long past the start of the process: a
  // run of 30 MB took some 50 ms, and on a busy machine too few of the
  // signals, timed on a clean run, came while it ran.
  static const GeneratedLog large = Generate("100M", 40);
  ScopedTempDir dir;
  WriteFile("log.txt", large.log);
  WriteFile("list.txt", large.list);
  const std::vector<std::string> args = {"log.txt", "/o:files.txt",
                                         "/s:summary.txt", "/i:info.txt",
                                         "/p:list.txt"};
  // The shorter of two clean runs: the first one also warms the cache, and
  // signals timed on it alone came after the end of the later runs.
  double seconds = 0;
  for (int round = 0; round < 2; ++round) {
    auto start = std::chrono::steady_clock::now();
    ChildResult clean = RunToolInChild(args, kLimitSeconds);
    double took = std::chrono::duration<double>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    ASSERT_EQ(clean.status, kExitOk);
    if (round == 0 || took < seconds) seconds = took;
  }
  std::map<std::string, std::string> old;
  std::map<std::string, std::string> complete;
  for (int n = 1; n <= 40; ++n) {
    std::string name = PersonalName(n);
    complete[name] = ReadFile(name);
    old[name] = "OLD " + name;
    WriteFile(name, old[name]);
  }
  int ended = 0;  // runs the signal ended
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    for (double at : {0.05, 0.3, 0.6}) {
      SCOPED_TRACE(std::to_string(signalNumber) + " at " + std::to_string(at));
      ChildResult result =
          RunToolInChild(args, kLimitSeconds, at * seconds, signalNumber);
      if (result.status == kExitOk) continue;  // ended before the signal
      // A signal while the process starts, before the run has put its
      // handlers in place, ends it as the signal does: nothing exists yet.
      if (result.signal != signalNumber) {
        ++ended;
        EXPECT_EQ(result.status, 128 + signalNumber);
        EXPECT_EQ(result.signal, 0);
      }
      EXPECT_TRUE(TemporaryFiles(".").empty());
      // A signal while the files are moved leaves some replaced by their
      // complete new bytes.
      for (const auto& [name, bytes] : old) {
        std::string now = ReadFile(name);
        EXPECT_TRUE(now == bytes || now == complete[name]) << name;
        WriteFile(name, bytes);
      }
    }
  }
  EXPECT_GE(ended, 5);
}

}  // namespace
