// End-to-end runs of the reports made from the whole pass: the daily table
// (--daily=) and the HTML page (--html=). The page as a browser shows it is
// tested in tests/browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.h"
#include "tests/test_util.h"

namespace {

// The example log by day: each session with all its bytes counts in the day
// it started, so 08 Mar holds the session that ran past midnight.
const char kExampleDaily[] =
    "Daily Traffic from 08 Mar - 21:58:02 to 10 Mar - 21:00:00\r\n"
    "Total Work Time: 47:01:58\r\n"
    "\r\n"
    "                Sessions   Netmail      Arcmail        Files        Total\r\n"
    "          Date  All/Fail    In/Out       In/Out       In/Out       In/Out\r\n"
    "---------------------------------------------------------------------------\r\n"
    "   08 Mar 2002    2/0    2.76K/2.29K  44.6K/200K    120K/1.50M   168K/1.70M\r\n"
    "   09 Mar 2002    1/1        0/0      30.0K/0          0/0      30.0K/64   \r\n"
    "   10 Mar 2002    3/1    5.08K/1.46K   320K/100K   1.50M/0      1.82M/101K \r\n"
    "---------------------------------------------------------------------------\r\n"
    "        Total:    6/2    7.84K/3.75K   394K/300K   1.62M/1.50M  2.01M/1.80M\r\n"
    "---------------------------------------------------------------------------\r\n"
    "Brindle file traffic analyzer. Version 0.05b4\r\n"
    "Freeware. Written by the KORVATH developers; use it at your own risk.\r\n";

TEST(DailyTable, ExampleLogByDay) {
  ScopedTempDir dir;
  WriteFile("brindle.log", ReadFile(SourcePath("examples/brindle.log")));
  // Either option alone is a report asked for; the path as typed.
  RunResult result = RunInProcess({"brindle.log", "--daily=Days.TXT"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(ReadFile("Days.TXT"), kExampleDaily);
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"Days.TXT", "brindle.log"}));
}

TEST(DailyTable, UndatedSessionsAndTheTurnOfTheYear) {
  ScopedTempDir dir;
  WriteFile("log.txt",
            "10:00:00  Address:  1:2/3\r\n"
            "10:00:01  Recv: A.PKT (100), CPS: 100\r\n"
            "10:00:02  (+) Session completed\r\n"
            "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  31 Dec 1999 Brindle\r\n"
            "23:59:00  Address:  1:2/3\r\n"
            "00:00:05  Sent: B.PKT (2000), CPS: 100\r\n"
            "00:00:06  (!) Session aborted\r\n"
            "00:10:00  Address:  1:2/3\r\n"
            "00:10:02  (+) Session completed\r\n");
  RunResult result = RunInProcess({"log.txt", "--daily=d.txt"});
  EXPECT_EQ(result.status, kExitOk);
  std::string daily = ReadFile("d.txt");
  EXPECT_NE(daily.find("\r\n       undated    1/0      100/0          0/0"),
            std::string::npos)
      << daily;
  EXPECT_NE(daily.find("\r\n   31 Dec 1999    1/1        0/1.95K"),
            std::string::npos)
      << daily;
  EXPECT_NE(daily.find("\r\n   01 Jan 2000    1/0        0/0"),
            std::string::npos)
      << daily;
}

TEST(PassReports, AReportThatCantBeWrittenKeepsTheFileThereAndFailsTheRun) {
  ScopedTempDir dir;
  WriteFile("brindle.log", ReadFile(SourcePath("examples/brindle.log")));
  // A folder of the page's name can't be replaced by a file; the daily
  // table is still written.
  std::filesystem::create_directory("page.html");
  WriteFile("page.html/keep.txt", "");
  RunResult result =
      RunInProcess({"brindle.log", "--html=page.html", "--daily=d.txt",
                    "/i:info.txt"});
  EXPECT_EQ(result.status, kExitFailed);
  EXPECT_NE(result.console.find("\nCan't write page.html\n"), std::string::npos)
      << result.console;
  EXPECT_TRUE(FileExists("page.html/keep.txt"));
  EXPECT_FALSE(ReadFile("d.txt").empty());
  EXPECT_FALSE(ReadFile("info.txt").empty());
  // No file of the new page is left beside it.
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"brindle.log", "d.txt", "info.txt",
                                      "page.html"}));

  RunResult missing = RunInProcess({"brindle.log", "--html=no/such/page.html"});
  EXPECT_EQ(missing.status, kExitFailed);
  EXPECT_NE(missing.console.find("\nCan't open no/such/page.html\n"),
            std::string::npos)
      << missing.console;
}

}  // namespace
