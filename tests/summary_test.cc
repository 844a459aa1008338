// End-to-end run of /s: and /i: over a log whose sessions and transfers
// give the two address records of the example reports.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"
#include "tests/worked_reports.h"

namespace {

// 1:234/56: five sessions (one aborted) of 0:05:00 each; netmail 1500 B at
// 1500 and 1000 CPS in, 1500 B at 1500 CPS out; arcmail 122880 + 61440 +
// 61440 B at 1536 CPS in (a batch session), 2 x 51200 B at 1280 CPS out; a
// request of 512 B at 1024 CPS out; one other file of 1572864 B at 1536 CPS
// in. 2:345/67.8, mentioned first: two sessions of 0:00:30; netmail 850 B
// at 850 CPS in, 1240 B at 620 CPS out; 12595 B at 2519 CPS in.
const char kLog[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  15 Mar 2002 Brindle\r\n"
    "08:00:00  Address:  2:345/67.8\r\n"
    "08:00:05  Recv: 00001111.PKT (850), CPS: 850\r\n"
    "08:00:10  Sent: 00002222.PKT (1240), CPS: 620\r\n"
    "08:00:20  (+) Session completed\r\n"
    "08:00:21  (%) Traffic: 850/1240, on-line 0:00:30\r\n"
    "09:00:00  Address:  1:234/56\r\n"
    "09:00:05  Recv: 0000AAAA.PKT (1500), CPS: 1500\r\n"
    "09:00:06  Recv: 0000BBBB.PKT (1500), CPS: 1000\r\n"
    "09:00:07  Sent: 0000CCCC.PKT (1500), CPS: 1500\r\n"
    "09:05:00  (+) Session completed\r\n"
    "09:05:01  (%) Traffic: 3000/1500, on-line 0:05:00\r\n"
    "10:00:00  Address:  1:234/56\r\n"
    "10:00:01  ZRecv-1: C:\\IN\\0001ABCD.MO0 (122880)\r\n"
    "10:01:21  Receiving completed, average CPS: 1536\r\n"
    "10:01:22  ZRecv-2: C:\\IN\\0001ABCD.TU1 (61440)\r\n"
    "10:02:02  Receiving completed, average CPS: 1536\r\n"
    "10:02:03  ZRecv-3: C:\\IN\\0001ABCD.WE2 (61440)\r\n"
    "10:02:43  Receiving completed, average CPS: 1536\r\n"
    "10:05:00  (!) Session aborted\r\n"
    "10:05:01  (%) Traffic: 245760/0, on-line 0:05:00\r\n"
    "11:00:00  Address:  1:234/56\r\n"
    "11:00:01  Sent: 0001ABCD.TH0 (51200), CPS: 1280\r\n"
    "11:00:41  Sent: 0001ABCD.FR1 (51200), CPS: 1280\r\n"
    "11:01:21  Sent: 1234ABCD.REQ (512), CPS: 1024\r\n"
    "11:05:00  (+) Session completed\r\n"
    "11:05:01  (%) Traffic: 0/102912, on-line 0:05:00\r\n"
    "12:00:00  Address:  1:234/56\r\n"
    "12:00:01  Recv: FILE.ZIP (1572864), CPS: 1536\r\n"
    "12:05:00  (+) Session completed\r\n"
    "12:05:01  (%) Traffic: 1572864/0, on-line 0:05:00\r\n"
    "13:00:00  Address:  1:234/56\r\n"
    "13:05:00  (+) Session completed\r\n"
    "13:05:01  (%) Traffic: 0/0, on-line 0:05:00\r\n"
    "20:30:00  Address:  2:345/67.8\r\n"
    "20:30:05  Recv: README.TXT (12595), CPS: 2519\r\n"
    "20:30:10  (+) Session completed\r\n"
    "20:30:15  (%) Traffic: 12595/0, on-line 0:00:30\r\n";

TEST(SummaryReports, ExampleLogGivesExampleReports) {
  ScopedTempDir dir;
  WriteFile("brindle.log", kLog);
  RunResult result =
      RunInProcess({"brindle.log", "/s:summary.txt", "/i:info.txt"});
  EXPECT_EQ(ReadFile("summary.txt"), DosText(WorkedSummary()));
  EXPECT_EQ(ReadFile("info.txt"), DosText(WorkedInfo()));
  EXPECT_NE(result.console.find(WorkedWalkConsole() + "\nAll done!\n"),
            std::string::npos)
      << result.console;
}

// A log without a single address line: both reports are created empty and
// the walk prints nothing.
TEST(SummaryReports, LogWithoutAddressesLeavesReportsEmpty) {
  ScopedTempDir dir;
  WriteFile("brindle.log",
            "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  15 Mar 2002\r\n"
            "08:00:00  Starting\r\n");
  RunResult result =
      RunInProcess({"brindle.log", "/s:summary.txt", "/i:info.txt"});
  EXPECT_TRUE(FileExists("summary.txt"));
  EXPECT_EQ(ReadFile("summary.txt"), "");
  EXPECT_EQ(ReadFile("info.txt"), "");
  EXPECT_EQ(result.console.find("Processing summary info"), std::string::npos);
}

}  // namespace
