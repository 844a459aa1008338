// Hostile inputs through the built binary: garbage, NUL bytes, huge lines,
// directories and unwritable paths where files belong, truncated language
// files, huge address lists and logs, a log that grows while it is read.
// Each case states the console text, the files that must and must not be
// there afterwards, and that every file the run could not replace is left
// as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "driver/run.h"
#include "settings/run_settings.h"
#include "tests/binary_run.h"
#include "tests/test_util.h"

namespace {

// Every case here must end within this time, under the sanitizers too: the
// inputs are built so that anything quadratic takes minutes.
constexpr double kFastSeconds = 30.0;

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& piece) {
  return text.compare(0, piece.size(), piece) == 0;
}

bool EndsWith(const std::string& text, const std::string& piece) {
  return text.size() >= piece.size() &&
         text.compare(text.size() - piece.size(), piece.size(), piece) == 0;
}

// The same bytes for every run: a small linear congruential generator.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 23);
  }
  return bytes;
}

const char kDateLine[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  8 Mar 2002, Brindle 1.20\r\n";
// One session of 2:5020/52 with a sent file.
const char kSession[] =
    "22:10:50  Address:  2:5020/52\r\n"
    "22:10:51  Sent: 0000FFFF.PKT (2345), CPS: 1172\r\n"
    "22:11:56  (+) Session completed\r\n"
    "22:11:56  (%) Traffic: 2345/0, on-line 0:01:06\r\n";
const char kAddressList[] = "2:5020/52  hub.txt  NATRF\r\n";
// The period line of a files list over a log without a timed line.
const char kEmptyPeriod[] =
    "File Traffic from ?? ??? - ??:??:?? to ?? ??? - 00:00:00\r\n\r\n";
const char kOldReport[] = "an older report\r\n";

const std::string kLineCounter = "\nProcessing log...\nLine:         ";

// One case: files laid out before the run (a trailing "/" makes a folder),
// the arguments, what the console must hold, which files must and must not
// exist afterwards and which of the laid-out files the run replaces (or,
// when a report can't be opened, empties). Every other laid-out file must be
// byte for byte as it was.
struct HostileCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  int status;
  std::string consoleExact;  // the whole console after the banner, if set
  std::vector<std::string> consolePieces;
  std::vector<std::string> mustExist;
  std::vector<std::string> mustNotExist;
  std::vector<std::string> replaced;
  std::string filesListStart;  // the first bytes of files.txt, if set
};

std::vector<HostileCase> HostileCases() {
  std::string nulLog = std::string(kDateLine) +
                       std::string("22:10:50  Address:  2:5020/52\0junk\r\n",
                                   36) +
                       std::string("22:10:51  Sent: A.PKT (100), CPS: 10\0x\r\n",
                                   40) +
                       std::string("\0\0:00:00 \0\r\n", 12) + kSession;
  std::string hugeLine = std::string(kDateLine) + "22:00:00  Address:  " +
                         std::string(1 << 20, '7') + "\r\n" + kSession;
  const std::vector<std::string> allReports = {
      "log.txt", "/o:files.txt", "/s:summary.txt", "/i:info.txt",
      "/p:list.txt"};
  const std::string allDone = "\nAll done!\n";
  return {
      {"binary garbage: read through, nothing recognised, so the personal "
       "file of the listed address is left as it was",
       {{"log.txt", Garbage(256 * 1024)}, {"list.txt", kAddressList},
        {"hub.txt", kOldReport}},
       allReports, kExitOk, "", {kLineCounter, allDone},
       {"files.txt", "summary.txt", "info.txt"}, {}, {}, ""},
      {"NUL bytes end the text of a line, the rest of the line is ignored",
       {{"log.txt", nulLog}, {"list.txt", kAddressList}}, allReports,
       kExitOk, "", {allDone},
       {"files.txt", "summary.txt", "info.txt", "hub.txt"}, {}, {}, ""},
      {"a line of 1 MB is read in pieces; the next lines still count",
       {{"log.txt", hugeLine}, {"list.txt", kAddressList}}, allReports,
       kExitOk, "", {allDone},
       {"files.txt", "summary.txt", "info.txt", "hub.txt"}, {}, {}, ""},
      {"a log of only Ctrl-Z has no lines",
       {{"log.txt", std::string(10000, '\x1A')}}, {"log.txt", "/o:files.txt"},
       kExitOk, kLineCounter + "\nProcessed.\n" + allDone, {}, {"files.txt"},
       {}, {}, kEmptyPeriod},
      {"a log of only CR is one line without a line end, in pieces",
       {{"log.txt", std::string(100000, '\r')}}, {"log.txt", "/o:files.txt"},
       kExitOk, "", {"\b\b\b\b\b\b\b\b      25\nProcessed.\n" + allDone},
       {"files.txt"}, {}, {}, kEmptyPeriod},
      {"a log of only LF is lines too short to look at",
       {{"log.txt", std::string(100000, '\n')}}, {"log.txt", "/o:files.txt"},
       kExitOk, "", {"\b\b\b\b\b\b\b\b  100000\nProcessed.\n" + allDone},
       {"files.txt"}, {}, {}, kEmptyPeriod},
      {"a folder as the log: no report is created",
       {{"logdir/", ""}}, {"logdir", "/o:files.txt", "/s:summary.txt"},
       kExitFailed, "Can't open logdir\n", {}, {},
       {"files.txt", "summary.txt"}, {}, ""},
      {"a folder as a report: the folder is untouched, no later report is "
       "created, the one opened before it is empty",
       {{"log.txt", kSession}, {"files.txt", kOldReport},
        {"summary.txt/", ""}, {"summary.txt/keep.txt", kOldReport}},
       {"log.txt", "/o:files.txt", "/s:summary.txt", "/i:info.txt"},
       kExitFailed, "Can't open summary.txt\n", {}, {}, {"info.txt"},
       {"files.txt"}, ""},
      {"a folder as the language file: built-in templates, the run goes on "
       "and ends with status 1",
       {{"log.txt", kSession}, {"lng/", ""}},
       {"log.txt", "/l:lng", "/o:files.txt"}, kExitFailed, "",
       {"Can't read language info from lng\n\nProcessing log...", allDone},
       {"files.txt"}, {}, {}, ""},
      {"a folder as the address list: no personal statistics, status 1",
       {{"log.txt", kSession}, {"list/", ""}}, {"log.txt", "/p:list"},
       kExitFailed, "",
       {"\nLoading address list...\nCan't open list\n\nProcessing log...",
        allDone},
       {}, {"hub.txt"}, {}, ""},
      {"an unwritable report path: the log is untouched, the reports opened "
       "before it are empty",
       {{"log.txt", kSession}, {"files.txt", kOldReport},
        {"summary.txt", kOldReport}},
       {"log.txt", "/o:files.txt", "/s:summary.txt", "/i:log.txt/info.txt"},
       kExitFailed, "Can't open log.txt/info.txt\n", {}, {}, {},
       {"files.txt", "summary.txt"}, ""},
      {"a report in a missing folder",
       {{"log.txt", kSession}},
       {"log.txt", "/i:nodir/info.txt", "/o:files.txt"}, kExitFailed,
       "Can't open nodir/info.txt\n", {}, {"files.txt"}, {}, {}, ""},
      {"a folder where the personal file goes: kept, the new file named and "
       "deleted, status 1",
       {{"log.txt", std::string(kDateLine) + kSession},
        {"list.txt", "2:5020/52 hub NATRF\r\n"},
        {"hub/", ""},
        {"hub/keep.txt", kOldReport}},
       {"log.txt", "/p:list.txt"}, kExitFailed, "",
       {allDone, "\nCan't write hub\n"}, {}, {}, {}, ""},
      {"existing reports and personal files are replaced by complete ones",
       {{"log.txt", std::string(kDateLine) + kSession},
        {"list.txt", kAddressList},
        {"files.txt", kOldReport},
        {"info.txt", kOldReport},
        {"hub.txt", kOldReport}},
       {"log.txt", "/o:files.txt", "/i:info.txt", "/p:list.txt"}, kExitOk, "",
       {allDone}, {}, {}, {"files.txt", "info.txt", "hub.txt"},
       "File Traffic from 08 Mar - 22:10:50 to 08 Mar - 22:11:56\r\n\r\n"},
  };
}

TEST(HostileInput, Table) {
  for (const HostileCase& row : HostileCases()) {
    SCOPED_TRACE(row.name);
    ScopedTempDir dir;
    for (const auto& [name, bytes] : row.files) {
      if (name.back() == '/')
        std::filesystem::create_directory(name);
      else
        WriteFile(name, bytes);
    }
    BinaryResult result = RunBinary(row.args);
    EXPECT_EQ(result.status, row.status);
    EXPECT_LT(result.seconds, kFastSeconds);
    ASSERT_TRUE(StartsWith(result.console, BannerText())) << result.console;
    std::string afterBanner = result.console.substr(BannerText().size());
    if (!row.consoleExact.empty()) {
      EXPECT_EQ(afterBanner, row.consoleExact);
    }
    for (const std::string& piece : row.consolePieces) {
      EXPECT_TRUE(Contains(afterBanner, piece)) << piece << "\n" << afterBanner;
    }
    EXPECT_FALSE(Contains(afterBanner, "Memory error!"));
    for (const std::string& name : row.mustExist) {
      EXPECT_TRUE(FileExists(name)) << name;
    }
    for (const std::string& name : row.mustNotExist) {
      EXPECT_FALSE(FileExists(name)) << name;
    }
    for (const auto& [name, bytes] : row.files) {
      if (name.back() == '/') {
        EXPECT_TRUE(std::filesystem::is_directory(name)) << name;
        continue;
      }
      bool isReplaced = std::find(row.replaced.begin(), row.replaced.end(),
                                  name) != row.replaced.end();
      if (isReplaced && row.status == kExitFailed) {
        // Reports are emptied as they are opened, in the order files list,
        // summary, info; a failure stops the run before any is written.
        EXPECT_EQ(ReadFile(name), "") << name;
      } else if (isReplaced) {
        EXPECT_NE(ReadFile(name), bytes) << name;
      } else {
        EXPECT_EQ(ReadFile(name), bytes) << name;
      }
    }
    if (!row.filesListStart.empty()) {
      EXPECT_TRUE(StartsWith(ReadFile("files.txt"), row.filesListStart))
          << ReadFile("files.txt").substr(0, 200);
    }
    // Nothing but reports and personal files is ever left behind.
    for (const std::string& name : ListDir(dir.path())) {
      EXPECT_FALSE(StartsWith(name, "_ta")) << name;
    }
  }
}

TEST(HostileInput, NulAndHugeLinesKeepTheirSessions) {
  // The session after the NUL bytes and after the 1 MB line is counted in
  // full: its row is in the files list and in the personal file.
  for (const auto& log :
       {std::string(kDateLine) + std::string("22:00:00 \0\0\0\r\n", 14) +
            kSession,
        std::string(kDateLine) + "22:00:00  Sent: " +
            std::string(1 << 20, 'N') + " (5), CPS: 1\r\n" + kSession}) {
    ScopedTempDir dir;
    WriteFile("log.txt", log);
    WriteFile("list.txt", kAddressList);
    BinaryResult result = RunBinary({"log.txt", "/o:files.txt", "/p:list.txt"});
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_TRUE(Contains(ReadFile("files.txt"), "0000FFFF.PKT"));
    EXPECT_TRUE(Contains(ReadFile("hub.txt"), "0000FFFF.PKT"));
  }
}

TEST(HostileInput, LanguageFileTruncatedAtEveryLength) {
  // A file that ends before its message count is rejected (status 1); from
  // there on it is read as far as it goes. The run always goes through.
  constexpr size_t kHeaderWithCount = 30;
  const std::string whole = ReadFile(SourcePath("examples/brindle_de.lng"));
  ASSERT_GT(whole.size(), kHeaderWithCount);
  ScopedTempDir dir;
  WriteFile("log.txt", ReadFile(SourcePath("examples/brindle_de.log")));
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    WriteFile("t.lng", whole.substr(0, length));
    BinaryResult result = RunBinary({"log.txt", "/l:t.lng", "/i:info.txt"});
    EXPECT_EQ(result.status,
              length < kHeaderWithCount ? kExitFailed : kExitOk);
    std::string expected =
        length < kHeaderWithCount
            ? "Can't read language info from t.lng\n\nProcessing log...\n"
            : "\nProcessing t.lng...\nProcessed.\n\nProcessing log...\n";
    EXPECT_TRUE(Contains(result.console, BannerText() + expected))
        << result.console;
    EXPECT_TRUE(EndsWith(result.console, "\nAll done!\n"));
    EXPECT_EQ(ReadFile("t.lng"), whole.substr(0, length));
    if (length == whole.size()) {
      // The whole file reads the German log of the example.
      EXPECT_TRUE(Contains(ReadFile("info.txt"), "2:5020/52"));
    }
  }
}

TEST(HostileInput, AddressListWithHugeFieldsAndManyLines) {
  ScopedTempDir dir;
  // Three fields of 10,000 characters on one line, a listed address with
  // 10,000 category letters, then 100,000 ordinary lines.
  std::string list = std::string(10000, '9') + " " + std::string(10000, 'f') +
                     " " + std::string(10000, 'n') + "\r\n";
  list += "2:5020/52 hub.txt " + std::string(10000, 'f') + "\r\n";
  for (int i = 0; i < 100000; ++i)
    list += "3:" + std::to_string(i) + "/1 p" + std::to_string(i) +
            ".txt NATRF\r\n";
  WriteFile("list.txt", list);
  WriteFile("log.txt", std::string(kDateLine) + kSession);
  BinaryResult result = RunBinary({"log.txt", "/p:list.txt"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_LT(result.seconds, kFastSeconds);
  EXPECT_TRUE(Contains(result.console, "\nLoading address list...\nLoaded.\n"));
  EXPECT_TRUE(EndsWith(result.console, "\nProcessed.\n"));
  // The categories are cut to seven letters: F only, so the netmail row is
  // not listed, but the category block is.
  std::string hub = ReadFile("hub.txt");
  EXPECT_TRUE(Contains(hub, "Personal statistics for the address: 2:5020/52"));
  EXPECT_FALSE(Contains(hub, "0000FFFF.PKT"));
  // Only the listed address that had sessions gets a file.
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"hub.txt", "list.txt", "log.txt"}));
}

TEST(HostileInput, HundredThousandDistinctAddressesInSeconds) {
  constexpr int kAddresses = 100000;
  ScopedTempDir dir;
  // Addresses in a scattered order, each with one session; the short info
  // must list each once, in ascending address order.
  std::vector<std::tuple<int, int, int>> keys;
  std::string log = kDateLine;
  uint32_t state = 7;
  for (int i = 0; i < kAddresses; ++i) {
    state = state * 1103515245u + 12345u;
    int zone = 1 + static_cast<int>(state >> 16) % 6;
    int net = i;  // distinct
    int node = static_cast<int>(state >> 8) % 1000;
    keys.emplace_back(zone, net, node);
  }
  std::vector<std::tuple<int, int, int>> order = keys;
  for (size_t i = order.size(); i > 1; --i) {
    state = state * 1103515245u + 12345u;
    std::swap(order[i - 1], order[(state >> 8) % i]);
  }
  for (const auto& [zone, net, node] : order) {
    std::string address = std::to_string(zone) + ":" + std::to_string(net) +
                          "/" + std::to_string(node);
    log += "10:00:00  Address:  " + address + "\r\n";
    log += "10:00:01  (+) Session completed\r\n";
    log += "10:00:01  (%) Traffic: 0/0, on-line 0:00:01\r\n";
  }
  WriteFile("log.txt", log);
  BinaryResult result = RunBinary({"log.txt", "/i:info.txt"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_LT(result.seconds, kFastSeconds);

  std::sort(keys.begin(), keys.end());
  std::vector<std::string> expected;
  for (const auto& [zone, net, node] : keys)
    expected.push_back(std::to_string(zone) + ":" + std::to_string(net) + "/" +
                       std::to_string(node));
  // Rows are "%14s  " and the counts; the first column holds the address.
  std::vector<std::string> listed;
  std::string info = ReadFile("info.txt");
  size_t header = info.find("       Address  All/Fail");
  ASSERT_NE(header, std::string::npos);
  size_t pos = info.find("\r\n", info.find("\r\n", header) + 2) + 2;
  while (pos < info.size()) {
    size_t end = info.find("\r\n", pos);
    std::string row = info.substr(pos, end - pos);
    pos = end + 2;
    if (StartsWith(row, "        Total:") || StartsWith(row, "---") ||
        StartsWith(row, "===") || row.empty())
      break;
    std::string address = row.substr(0, row.find("  ", row.find_first_not_of(' ')));
    address.erase(0, address.find_first_not_of(' '));
    listed.push_back(address);
  }
  EXPECT_EQ(listed.size(), expected.size());
  EXPECT_TRUE(listed == expected);
  EXPECT_TRUE(Contains(info, "        Total:  100000/0  "));
}

TEST(HostileInput, LogAppendedToWhileItIsRead) {
  ScopedTempDir dir;
  std::string log = kDateLine;
  for (int i = 0; i < 20000; ++i) log += kSession;
  WriteFile("log.txt", log);
  WriteFile("list.txt", kAddressList);
  // The writer, a thread of this process while the tool is another,
  // appends sessions, each in two writes with a pause between, so the
  // reader may meet half a line at the end of the data; it stops when told
  // or after 20 s at the latest.
  std::atomic<bool> stop{false};
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    std::ofstream out("log.txt", std::ios::binary | std::ios::app);
    auto start = std::chrono::steady_clock::now();
    const std::string session = kSession;
    while (!stop && std::chrono::steady_clock::now() - start <
                        std::chrono::seconds(20)) {
      out << session.substr(0, 40) << std::flush;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      out << session.substr(40) << std::flush;
    }
    writing = false;
  });
  BinaryResult result =
      RunBinary({"log.txt", "/o:files.txt", "/i:info.txt", "/p:list.txt"});
  // The writer is still at work: the pass did not wait for it.
  EXPECT_TRUE(writing);
  stop = true;
  writer.join();

  EXPECT_EQ(result.status, kExitOk);
  EXPECT_TRUE(Contains(result.console, "\nAll done!\n"));
  std::string files = ReadFile("files.txt");
  EXPECT_TRUE(StartsWith(files, "File Traffic from 08 Mar - 22:10:50 to "));
  EXPECT_TRUE(EndsWith(files, std::string(ProgramNotice) + "\r\n"));
  EXPECT_TRUE(Contains(ReadFile("info.txt"), "2:5020/52"));
  EXPECT_TRUE(EndsWith(ReadFile("hub.txt"), std::string(ProgramNotice) + "\r\n"));
}

}  // namespace
