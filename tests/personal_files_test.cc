// End-to-end tests of the personal statistics files: whole runs over small
// logs with an address list, checking the files byte for byte, the entries
// that get nothing, repeated runs and moves that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "driver/run.h"
#include "settings/run_settings.h"
#include "tests/test_util.h"

namespace {

const char kDateLine[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  ";

// 2:5020/1: one completed session with an outbound ZIP (F), an inbound
// packet (N) and an inbound TIC (T); 3:3/3: a session with one F file;
// 9:99/9.0: an aborted session with one inbound F file; 4:4/4, which is
// not listed, a packet.
const std::string kLog = std::string(kDateLine) +
                         "15 Mar 2002, Brindle 1.20 started\r\n"
                         "08:00:01  Address:  2:5020/1\r\n"
                         "08:00:05  Sent: FILE.ZIP (1234), CPS: 1234\r\n"
                         "08:00:06  Recv: 0001abcd.pkt (2048), CPS: 1024\r\n"
                         "08:00:07  Recv: SOME.TIC (300), CPS: 100\r\n"
                         "08:00:09  (+) Session completed\r\n"
                         "08:00:10  (%) Traffic: 1200/3400, on-line 0:05:12\r\n"
                         "09:00:00  Address:  3:3/3\r\n"
                         "09:00:01  Sent: X.ZIP (10), CPS: 10\r\n"
                         "09:00:02  (+) Session completed\r\n"
                         "09:00:03  Address:  9:99/9.0\r\n"
                         "09:00:04  Recv: NOTES.TXT (5000), CPS: 500\r\n"
                         "09:00:05  (!) Session aborted\r\n"
                         "09:00:06  Address:  4:4/4\r\n"
                         "09:00:07  Recv: Y.PKT (10), CPS: 10\r\n";

const char kList[] =
    "2:5020/1     p1.txt   natrf\r\n"
    "9:99/9       p9.txt   F\r\n"     // matches 9:99/9.0 of the log
    "2:5020/1.0   dup.txt  NATRF\r\n"  // same address as the first line
    "\r\n"                             // a blank line
    "7:7/7        p7.txt   N\r\n"      // never in the log
    "3:3/3        p3.txt   na";        // last line without line end

const std::string kRule = std::string(48, '-') + "\r\n";
const std::string kEquals = std::string(70, '=') + "\r\n";
const std::string kHyphens70 = std::string(70, '-') + "\r\n";

std::string Footer() {
  return std::string(ProgramTitle) + ". Version " + ProgramVersion + "\r\n" +
         ProgramNotice + "\r\n";
}

// p1.txt of kLog and kList.
std::string ExpectedP1() {
  return std::string(
             "File Traffic from 15 Mar - 08:00:01 to 15 Mar - 09:00:07\r\n\r\n"
             "\n"  // what remains of the placeholder
             "Personal statistics for the address: 2:5020/1\r\n\r\n"
             "File categories: All\r\n\r\n"
             "  Date     Time            File       Size   CPS\r\n") +
         kRule +
         // Sent to the listed address "=>", received from it "<=".
         "15 Mar 08:00:05 =>     FILE.ZIP      1.21K  1234\r\n"
         "15 Mar 08:00:06 <= 0001ABCD.PKT      2.00K  1024\r\n"
         "15 Mar 08:00:07 <=     SOME.TIC        300   100\r\n" +
         kRule + "\r\n" +
         "Sessions (Total/Aborted): 1/0\r\n\r\n"
         "Traffic by categories:\r\n\r\n"
         "                     Inbound             Outbound                Total\r\n"
         "Category     bytes/files/CPS      bytes/files/CPS      bytes/files/CPS\r\n" +
         kHyphens70 +
         "Netmail      2.00K/   1/1024          0/   0/   0      2.00K/   1/1024\r\n"
         "TICs           300/   1/ 100          0/   0/   0        300/   1/ 100\r\n"
         "Other            0/   0/   0      1.21K/   1/1234      1.21K/   1/1234\r\n" +
         kHyphens70 +
         "Total        2.29K/   2/ 469      1.21K/   1/1234      3.50K/   3/ 597\r\n"
         "\r\n"
         "On-Line  (Time/Percentage of total loading) 0:05:12/100.0%\r\n"
         "Average effective CPS: 11\r\n\r\n" +
         kEquals + Footer();
}

// Runs the tool over kLog with the list and more arguments.
RunResult RunWithList(const std::string& list, const std::vector<std::string>& more) {
  WriteFile("log.txt", kLog);
  WriteFile("list.txt", list);
  std::vector<std::string> args = {"log.txt", "/p:list.txt"};
  args.insert(args.end(), more.begin(), more.end());
  return RunInProcess(args);
}

std::vector<std::string> TempFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : ListDir(dir))
    if (name.rfind("_ta", 0) == 0) names.push_back(name);
  return names;
}

// More personal files than are kept open at once (64), each closed for
// another and opened again: each file is what it is when its address is
// listed alone.
// Texts of the numbered addresses, files and rows.
std::string Numbered(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}
std::string ManyAddress(int i) { return Numbered("2:50/%d", i + 1); }
std::string ListLine(int i) {
  return Numbered("2:50/%d p%d.txt NATRF\r\n", i + 1, i);
}

TEST(PersonalFiles, ManyFilesHaveTheBytesOfOneListedAlone) {
  ScopedTempDir dir;
  constexpr int kAddresses = 70;
  std::string log = std::string(kDateLine) + "15 Mar 2002, Brindle 1.20 started\r\n";
  std::string list;
  // Three rounds of sessions, so that every file gets rows again after the
  // others have had theirs.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kAddresses; ++i) {
      std::string address = ManyAddress(i);
      std::string name = Numbered("F%dR%d", i, round);
      log += "08:00:01  Address:  " + address + "\r\n" +
             "08:00:02  Recv: " + name + ".PKT (100), CPS: 10\r\n" +
             "08:00:03  Sent: " + name + ".ZIP (200), CPS: 20\r\n" +
             "08:00:04  (+) Session completed\r\n";
      if (round == 0) list += ListLine(i);
    }
  }
  WriteFile("log.txt", log);
  WriteFile("list.txt", list);
  RunResult all = RunInProcess({"log.txt", "/p:list.txt"});
  EXPECT_EQ(all.console.find("Can't"), std::string::npos) << all.console;
  for (int i : {0, 63, 64, 69}) {
    SCOPED_TRACE(i);
    const std::string name = Numbered("p%d.txt", i);
    const std::string together = ReadFile(name);
    EXPECT_NE(together.find(Numbered("F%dR2.ZIP", i)), std::string::npos);
    ScopedTempDir alone;
    WriteFile("log.txt", log);
    WriteFile("list.txt", ListLine(i));
    RunInProcess({"log.txt", "/p:list.txt"});
    EXPECT_EQ(together, ReadFile(name));
  }
}

TEST(PersonalFiles, ListedAddressesGetTheirFiles) {
  ScopedTempDir dir;
  WriteFile("dup.txt", "OLD DUP");
  WriteFile("p7.txt", "OLD 7");
  // The filter keeps only N and A in the files list.
  RunResult result = RunWithList(kList, {"/o:files.txt", "/na"});
  EXPECT_EQ(result.console.find("Can't"), std::string::npos) << result.console;

  EXPECT_EQ(ReadFile("p1.txt"), ExpectedP1());
  // The same transfer in the files list shows the other marker.
  const std::string files = ReadFile("files.txt");
  EXPECT_NE(files.find("2:5020/1 => 0001ABCD.PKT"), std::string::npos);
  EXPECT_EQ(files.find("SOME.TIC"), std::string::npos);  // excluded there

  struct Case {
    const char* file;
    std::string part;  // a part of the file
  } cases[] = {
      // 9:99/9 of the list is 9:99/9.0 of the log.
      {"p9.txt", "Personal statistics for the address: 9:99/9\r\n"},
      {"p9.txt", "15 Mar 09:00:04 <=    NOTES.TXT      4.88K   500\r\n"},
      {"p9.txt", "Sessions (Total/Aborted): 1/1\r\n"},
      // "na" is read as NA, so the F file gives no row.
      {"p3.txt", "File categories: NetMail\r\n" + std::string(17, ' ') +
                     "ARCMail\r\n"},
      {"p3.txt", "CPS\r\n" + kRule + kRule + "\r\nSessions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_NE(ReadFile(c.file).find(c.part), std::string::npos);
  }
  // The second entry of 2:5020/1 and the address never seen: untouched.
  EXPECT_EQ(ReadFile("dup.txt"), "OLD DUP");
  EXPECT_EQ(ReadFile("p7.txt"), "OLD 7");
  EXPECT_EQ(ListDir("."),
            (std::vector<std::string>{"dup.txt", "files.txt", "list.txt",
                                      "log.txt", "p1.txt", "p3.txt", "p7.txt",
                                      "p9.txt"}));
}

TEST(PersonalFiles, SecondRunReplacesFirstWithIdenticalBytes) {
  ScopedTempDir dir;
  RunWithList(kList, {});
  const std::vector<std::string> names = {"p1.txt", "p3.txt", "p9.txt"};
  std::vector<std::string> first;
  for (const std::string& name : names) first.push_back(ReadFile(name));
  WriteFile("p1.txt", "edited");
  RunWithList(kList, {});
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_FALSE(first[i].empty());
    EXPECT_EQ(ReadFile(names[i]), first[i]);
  }
  EXPECT_TRUE(TempFiles(".").empty());
}

// The listed file lies in a folder that does not exist: no temporary file
// is left behind (a later run would never clear it), the run names the file
// and ends with status 1.
TEST(PersonalFiles, MoveThatFailsLeavesNoTemporaryFile) {
  ScopedTempDir dir;
  RunResult result = RunWithList("2:5020/1 missing/p1.txt NATRF\r\n", {});
  EXPECT_TRUE(TempFiles(".").empty());
  EXPECT_NE(result.console.find("\nCan't write missing/p1.txt\n"),
            std::string::npos)
      << result.console;
  EXPECT_EQ(result.status, kExitFailed);
}

// A listed file on another file system, where a rename can't reach: it is
// copied beside the older file and renamed over it.
TEST(PersonalFiles, MoveToAnotherFileSystemReplacesTheOlderFile) {
  ScopedTempDir dir;
  std::error_code error;
  std::filesystem::path other = "/dev/shm";
  std::filesystem::path folder =
      other / ("korvath_pf_" + std::to_string(std::random_device{}()));
  if (!std::filesystem::create_directory(folder, error)) {
    GTEST_SKIP() << "no folder at " << other;
  }
  struct RemoveAtEnd {
    std::filesystem::path path;
    ~RemoveAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeAtEnd{folder};
  // A rename that reaches the folder tells that it is on this file system.
  WriteFile("probe", "");
  std::filesystem::rename("probe", folder / "probe", error);
  if (!error) GTEST_SKIP() << other << " is on the file system of .";
  std::filesystem::remove("probe", error);
  const std::string listed = (folder / "p1.txt").string();
  WriteFile(listed, "OLD");
  RunResult result = RunWithList("2:5020/1 " + listed + " NATRF\r\n", {});
  EXPECT_EQ(ReadFile(listed), ExpectedP1());
  EXPECT_EQ(ListDir(folder.string()), std::vector<std::string>{"p1.txt"});
  EXPECT_TRUE(TempFiles(".").empty());
  EXPECT_EQ(result.console.find("Can't"), std::string::npos) << result.console;
}

}  // namespace
