// Tests of the line dispatcher: short sequences of line texts, read by the
// log pass as a run reads them, and the session, transfer and on-line counts
// they leave.
#include "scan/dispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "scan/log_pass.h"
#include "scan/log_time.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"
#include "tests/test_util.h"

namespace {

// Turns what a scan leaves in the shared counters into one line of text and compares it with the
// line a case expects. Describe walks the address records and prints their cells through CellText,
// then adds the run's totals, so a transfer counted in the wrong place changes the text. The table
// test feeds each case's lines in order and compares that text, while the other tests look at
// Session, CurrentStats and TotalOnlineTime directly. This state is global: a case has to reset it
// first, compare before the records are released, and leave nothing behind for the next.
std::string CellText(const TrafficCell& cell) {
  char text[64];
  // The cast makes the argument fit %lld whatever integer type bytes has.
  std::snprintf(text, sizeof text, "%dx%lld", cell.files,
                static_cast<long long>(cell.bytes));
  std::string result = text;
  // A transfer without a usable CPS has no time, and its cell then ends after the bytes: the
  // unscanned "x Sent:" line gives size 0 and CPS 0, shown as "1x0".
  if (cell.seconds != 0.0) {
    // The buffer can be used again because result already holds a copy of the first part. %g drops
    // trailing zeros, so 100 bytes at 50 CPS end in "/2".
    std::snprintf(text, sizeof text, "/%g", cell.seconds);
    result += text;
  }
  return result;
}

// Every address record as "address sSESSIONS/ABORTED tONLINE" and its
// non-empty cells as category, i(nbound) or o(utbound), FILESxBYTES and
// /SECONDS; then the run's on-line total and the files-list totals.
std::string Describe() {
  std::string out;
  for (AddrStats* r = FirstAddrStats(); r != nullptr; r = r->next) {
    out += std::string(r->address) + " s" + std::to_string(r->sessions) + "/" +
           std::to_string(r->abortedSessions) + " t" +
           std::to_string(r->onlineSeconds);
    // Two neighbouring cells belong to one category, inbound at the even index and outbound at the
    // odd one: i / 2 picks the category letter and i % 2 the "i" or "o".
    for (int i = 0; i < kTrafficCellCount; ++i) {
      // Leaving out empty cells keeps the expected texts short and still catches a stray transfer,
      // which would add a cell that the case does not list.
      if (r->traffic[i].files == 0) continue;
      // The leading std::string makes each + append a character; a bare literal plus a char would
      // move the pointer instead.
      out += std::string(" ") + kAllCategories[i / 2] + "io"[i % 2] +
             CellText(r->traffic[i]);
    }
    out += "; ";
  }
  // The totals are printed even when there are no address records, and an empty direction shows as
  // "0x0". A run without statistics can therefore still show its files.
  return out + "total t" + std::to_string(TotalOnlineTime) + "; files in " +
         CellText(FileTotals.inbound) + " out " + CellText(FileTotals.outbound);
}

struct DispatchCase {
  const char* name;
  bool statistics;  // as with /s:
  std::vector<const char*> lines;
  // The whole result of Describe. "No1x100/2" reads as category N, outbound, one file of 100 bytes
  // in 2 seconds.
  const char* expected;
};

TEST(Dispatcher, TracksSessionsAndTransfers) {
  // Seconds in the expected texts are size divided by CPS. With two ZSend lines pending in turn,
  // only the second counts: 20 / 5 gives "Fo1x20/4". A "Sending completed" after a ZRecv keeps the
  // inbound direction and supplies only its CPS: 10 / 2 gives "Ni1x10/5". The long address is cut
  // to its first 19 characters, "2:5020/1042.7@fidon", and both sessions with it land in one
  // record.
  const DispatchCase cases[] = {
      {"plain session with its traffic line",
       true,
       {"Address:  2:50/1", "Sent: a.pkt (100), CPS: 50",
        "Recv: b.zip (200), CPS: 100", "(+) Session completed",
        "(%) Traffic: 100/200, on-line 0:01:05"},
       "2:50/1 s1/0 t65 No1x100/2 Fi1x200/2; total t65; "
       "files in 1x200/2 out 1x100/2"},
      {"address lines inside a session: the last one gets the rest",
       true,
       {"Address:  2:50/1", "ZRecv-1: C:\\IN\\a.pkt (10)",
        "Address:  3:3/3", "Receiving completed, average CPS: 5",
        "Recv: b.zip (20), CPS: 10", "(+) Session completed",
        "(%) Traffic: 0/30, on-line 0:00:07"},
       "2:50/1 s0/0 t0; 3:3/3 s1/0 t7 Fi1x20/2; total t7; "
       "files in 1x20/2 out 0x0"},
      {"traffic counts only after a session end, and once",
       true,
       {"Address:  2:50/1", "(%) Traffic: 1/1, on-line 0:00:01",
        "(+) Session completed", "(%) Traffic: 1/1, on-line 0:00:10",
        "(%) Traffic: 1/1, on-line 0:00:20"},
       "2:50/1 s1/0 t10; total t10; files in 0x0 out 0x0"},
      {"an address line cancels the awaited traffic line",
       true,
       {"Address:  2:50/1", "(+) Session completed", "Address:  3:3/3",
        "(%) Traffic: 1/1, on-line 0:00:10"},
       "2:50/1 s1/0 t0; 3:3/3 s0/0 t0; total t0; files in 0x0 out 0x0"},
      {"a traffic line without its on-line text adds nothing",
       true,
       {"Address:  2:50/1", "(+) Session completed",
        "(%) Traffic: 1/1, on-line 0:01:00", "Address:  2:50/1",
        "(+) Session completed", "(%) Traffic: 1/1",
        "(%) Traffic: 1/1, on-line 0:00:05"},
       "2:50/1 s2/0 t60; total t60; files in 0x0 out 0x0"},
      {"aborted from keyboard counts one aborted session",
       true,
       {"Address:  2:50/1", "(!) Session aborted from keyboard",
        "Address:  2:50/1", "(!) Session aborted"},
       "2:50/1 s2/2 t0; total t0; files in 0x0 out 0x0"},
      {"plain send locks out batch lines",
       true,
       {"Address:  2:50/1", "Sent: a.pkt (10), CPS: 5",
        "ZSend-1: C:\\OUT\\b.zip (20)", "Sending completed, average CPS: 5"},
       "2:50/1 s0/0 t0 No1x10/2; total t0; files in 0x0 out 1x10/2"},
      {"batch start locks out plain lines",
       true,
       {"Address:  2:50/1", "ZRecv-1: C:\\IN\\a.pkt (10)",
        "Recv: b.zip (20), CPS: 10", "Receiving completed, average CPS: 5"},
       "2:50/1 s0/0 t0 Ni1x10/2; total t0; files in 1x10/2 out 0x0"},
      {"a second batch start replaces the pending one",
       true,
       {"Address:  2:50/1", "ZSend-1: C:\\OUT\\a.pkt (10)",
        "ZSend-2: C:\\OUT\\b.zip (20)", "Sending completed, average CPS: 5"},
       "2:50/1 s0/0 t0 Fo1x20/4; total t0; files in 0x0 out 1x20/4"},
      {"completion lines with nothing pending are ignored",
       true,
       {"Address:  2:50/1", "Receiving completed, average CPS: 5",
        "ZRecv-1: a.pkt (10)", "Receiving completed, average CPS: 5",
        "Receiving completed, average CPS: 5"},
       "2:50/1 s0/0 t0 Ni1x10/2; total t0; files in 1x10/2 out 0x0"},
      {"the completion line of the other direction gives the CPS only",
       true,
       {"Address:  2:50/1", "ZRecv-1: a.pkt (10)",
        "Sending completed, average CPS: 2"},
       "2:50/1 s0/0 t0 Ni1x10/5; total t0; files in 1x10/5 out 0x0"},
      {"the sent prefix anywhere makes a plain send, scanned or not",
       true,
       {"Address:  2:50/1", "x Sent: a.pkt (10), CPS: 5",
        "ZSend-1: b.pkt (20)", "Sending completed, average CPS: 5"},
       "2:50/1 s0/0 t0 Fo1x0; total t0; files in 0x0 out 1x0"},
      {"a log ending inside a session: transfers kept, session not counted",
       true,
       {"Address:  2:50/1", "Recv: a.pkt (10), CPS: 5"},
       "2:50/1 s0/0 t0 Ni1x10/2; total t0; files in 1x10/2 out 0x0"},
      {"lines outside a session are ignored",
       true,
       {"Recv: a.pkt (10), CPS: 5", "(+) Session completed",
        "(%) Traffic: 1/1, on-line 0:00:10"},
       "total t0; files in 0x0 out 0x0"},
      {"an address line that does not scan keeps the address",
       true,
       {"Address:  2:50/1", "(+) Session completed", "x Address:  3:3/3",
        "(+) Session completed"},
       "2:50/1 s2/0 t0; total t0; files in 0x0 out 0x0"},
      {"long texts are cut to their buffers, the lines still count",
       true,
       {"Address:  2:5020/1042.7@fidonet.org", "Recv: LONGFILENAME.PKT.ZIP (7), CPS: 7",
        "Address:  2:5020/1042.7@fidonet.org",
        "ZRecv-1: C:\\IN\\FILE_WITH_LONG_NAME.TIC (3)",
        "Receiving completed, average CPS: 3"},
       "2:5020/1042.7@fidon s0/0 t0 Fi2x10/2; total t0; "
       "files in 2x10/2 out 0x0"},
      {"file names: drive and backslashes go, a slash separates nothing",
       true,
       {"Address:  2:50/1", "ZRecv-1: D:X.TIC (1)",
        "Receiving completed, average CPS: 1", "ZRecv-2: E:\\A\\B\\Y.REQ (2)",
        "Receiving completed, average CPS: 1", "ZRecv-3: DIR.D/Z.PKT (4)",
        "Receiving completed, average CPS: 1"},
       "2:50/1 s0/0 t0 Ti1x1/1 Ri1x2/2 Fi1x4/4; total t0; "
       "files in 3x7/7 out 0x0"},
      {"a batch start without path and size keeps the name, size 0",
       true,
       {"Address:  2:50/1", "ZRecv-1: a.pkt (10)",
        "Receiving completed, average CPS: 5", "ZRecv-2:",
        "Receiving completed, average CPS: 5"},
       "2:50/1 s0/0 t0 Ni2x10/2; total t0; files in 2x10/2 out 0x0"},
      {"no statistics without /s: /i: /p:",
       false,
       {"Address:  2:50/1", "Recv: a.pkt (10), CPS: 5",
        "(+) Session completed", "(%) Traffic: 1/1, on-line 0:00:10"},
       "total t0; files in 1x10/2 out 0x0"},
  };
  for (const DispatchCase& c : cases) {
    // Names the case in a failure message, as all cases share the same EXPECT line.
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    // Expected counts start from zero, so nothing of the previous case may remain.
    ResetRunState();
    // The open stream is what makes the pass want statistics here; without it the last case gets
    // no address record and no on-line time.
    if (c.statistics) Settings.summaryStream = PlatCreateText("summary.txt");
    ScanMessages(std::vector<std::string>(c.lines.begin(), c.lines.end()));
    // Must run before ReleaseAddrStats, since Describe walks the records. A mismatch does not
    // leave the loop, so the clean-up below still runs.
    EXPECT_EQ(Describe(), c.expected);
    PlatClose(Settings.summaryStream);
    // Settings outlives the round, so it must not keep a pointer to the closed stream.
    Settings.summaryStream = nullptr;
    ReleaseAddrStats();
  }
}

TEST(Dispatcher, KeepsTheSessionFlags) {
  ResetRunState();
  ScopedTempDir dir;
  ScanMessages({"Address:  2:50/1", "ZSend-1: C:\\OUT\\file.zip (1234)"});
  EXPECT_TRUE(Session.inSession);
  EXPECT_TRUE(Session.batchTransfersSeen);
  EXPECT_TRUE(Session.batchPending);
  EXPECT_STREQ(Session.currentAddress, "2:50/1");
  // Inbound is the default of PendingBatchFile, so outbound shows that the ZSend line set it.
  EXPECT_EQ(Session.pendingBatchFile.direction, Direction::kOutbound);
  // The path is gone but the case is kept; the upper-cased form is held apart in upperName.
  EXPECT_STREQ(Session.pendingBatchFile.name, "file.zip");
  EXPECT_EQ(Session.pendingBatchFile.size, 1234);
  // Continues the session of the first call: the abort line is heeded only while inSession is
  // still set.
  ScanMessages({"(!) Session aborted"});
  EXPECT_FALSE(Session.inSession);
  EXPECT_FALSE(Session.batchTransfersSeen);
  // A batch file still pending at the session's end is dropped, not recorded.
  EXPECT_FALSE(Session.batchPending);
  EXPECT_TRUE(Session.awaitingTraffic);
}

TEST(AddOnlineTime, CountsMissingPartsAsZero) {
  // Parts are read from the left, hours first: 1:02:03 is 3600 + 120 + 3 = 3723, and "0:05" is
  // five minutes, 300 seconds, not five seconds.
  const struct {
    const char* text;
    int64_t seconds;
  } cases[] = {
      {"1:02:03", 3723},
      {"100:00:00", 360000},  // beyond 16 bits
      {"0:05", 300},
      {"x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResetRunState();
    // Gives CurrentStats a record; with none, AddOnlineSeconds returns before adding.
    FindOrInsertAddress("2:50/1");
    AddOnlineTime(c.text);
    EXPECT_EQ(CurrentStats->onlineSeconds, c.seconds);
    EXPECT_EQ(TotalOnlineTime, c.seconds);
    ReleaseAddrStats();
  }
  ResetRunState();
  // The run's total stays at 0 too, because the check for a record comes before both sums.
  AddOnlineTime("1:00:00");  // no current record: nothing
  EXPECT_EQ(TotalOnlineTime, 0);
}

}  // namespace
