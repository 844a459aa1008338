// Tests of the summary walk: the short traffic info and the traffic summary
// of the example run, work time, empty records and lists, and the
// overall block kept out of personal files.
#include "reports/summary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "platform/platform.h"
#include "reports/format.h"
#include "scan/dispatcher.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"
#include "tests/test_util.h"
#include "tests/worked_reports.h"

namespace {

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    SetPeriod(0, 45015);
  }
  void TearDown() override {
    CloseStreams(&Settings);
    ResetRunState();
  }

  // 15 Mar 08:00:00 to 15 Mar 20:30:15, with the given seconds counts.
  static void SetPeriod(int64_t start, int64_t end) {
    std::strcpy(ReportPeriod.startDate, "15 Mar");
    std::strcpy(ReportPeriod.startTime, "08:00:00");
    std::strcpy(ReportPeriod.currentDate, "15 Mar");
    std::strcpy(ReportPeriod.currentTime, "20:30:15");
    ReportPeriod.started = true;
    ReportPeriod.startSeconds = start;
    ReportPeriod.endSeconds = end;
  }

  static AddrStats* Record(const char* address) {
    FindOrInsertAddress(address);
    return CurrentStats;
  }

  // The two addresses of the example run, the greater one first.
  static void AddWorkedRecords() {
    SetSecondWorkedCounters(Record("2:345/67.8"));
    SetFirstWorkedCounters(Record("1:234/56"));
    TotalOnlineTime = kWorkedTotalOnline;
  }

  // Runs the walk with its console captured; closes the report streams.
  std::string Walk() {
    std::string console;
    PlatConsoleCapture(&console);
    WriteSummaryReports();
    PlatConsoleCapture(nullptr);
    CloseStreams(&Settings);
    return console;
  }

  ScopedTempDir dir_;
};

TEST_F(SummaryTest, ShortInfoOfWorkedExample) {
  AddWorkedRecords();
  AddrStats* finger = CurrentStats;
  Settings.infoStream = PlatCreateText("info.txt");
  std::string console = Walk();
  EXPECT_EQ(ReadFile("info.txt"), DosText(WorkedInfo()));
  EXPECT_EQ(console, WorkedWalkConsole());
  // The walk leaves the finger where the log pass left it.
  EXPECT_EQ(CurrentStats, finger);
  // Without /s: and /p: no category block is written anywhere.
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"info.txt"});
}

TEST_F(SummaryTest, TrafficSummaryOfWorkedExample) {
  AddWorkedRecords();
  Settings.summaryStream = PlatCreateText("summary.txt");
  Walk();
  EXPECT_EQ(ReadFile("summary.txt"), DosText(WorkedSummary()));
}

TEST_F(SummaryTest, RecordWithoutTraffic) {
  Record("3:1/1");
  Settings.summaryStream = PlatCreateText("summary.txt");
  Settings.infoStream = PlatCreateText("info.txt");
  Walk();
  const std::string hyphens(70, '-');
  EXPECT_NE(ReadFile("summary.txt")
                .find(DosText("======\nAddress:                3:1/1\n"
                              "Sessions (Total/Aborted): 0/0\n")),
            std::string::npos);
  EXPECT_NE(
      ReadFile("summary.txt")
          .find(DosText(hyphens + "\n" + hyphens + "\nTotal            0/")),
      std::string::npos);
  EXPECT_NE(ReadFile("info.txt")
                .find(DosText("-\n         3:1/1    0/0        0/0          0/0"
                              "          0/0          0/0    \n-")),
            std::string::npos);
}

TEST_F(SummaryTest, WorkTimeAndOverallPercentage) {
  struct Case {
    int64_t start;
    int64_t end;
    const char* workTime;  // after "Total Work Time: "
    const char* online;    // the overall block, after "total loading) "
  };
  const Case cases[] = {
      {1000, 46015, "12:30:15", "0:26:00/3.5%"},
      {5000, 1275, "-1:-2:-5", "0:26:00/0.0%"},  // end before start
      {7, 7, "0:00:00", "0:26:00/0.0%"},
      {0, 1000, "0:16:40", "0:26:00/156.0%"},  // on line longer than work
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workTime);
    ResetRunState();
    SetPeriod(c.start, c.end);
    Record("1:1/1");
    TotalOnlineTime = 1560;
    Settings.summaryStream = PlatCreateText("summary.txt");
    Settings.infoStream = PlatCreateText("info.txt");
    Walk();
    std::string workLine =
        "\r\nTotal Work Time: " + std::string(c.workTime) + "\r\n\r\n";
    std::string summary = ReadFile("summary.txt");
    EXPECT_NE(summary.find(workLine), std::string::npos) << summary;
    EXPECT_NE(ReadFile("info.txt").find(workLine), std::string::npos);
    EXPECT_NE(summary.find("Summary traffic\r\n"), std::string::npos);
    EXPECT_TRUE(summary.ends_with("loading) " + std::string(c.online) +
                                  "\r\nAverage effective CPS: 0\r\n\r\n" +
                                  std::string(70, '=') + "\r\n" +
                                  DosText(ReportTrailer())))
        << summary;
  }
}

TEST_F(SummaryTest, EmptyListWritesNothing) {
  Settings.summaryStream = PlatCreateText("summary.txt");
  Settings.infoStream = PlatCreateText("info.txt");
  EXPECT_EQ(Walk(), "");
  EXPECT_EQ(ReadFile("summary.txt"), "");
  EXPECT_EQ(ReadFile("info.txt"), "");
}

// The hand-written short-info row against snprintf's format, for counts
// and sizes at the ends of their ranges and random ones.
TEST(WriteShortInfoRow, EqualsPrintfFormatting) {
  const int64_t kBytes[] = {0, 999, 1023, 1024, 10235, 102400, 10485760,
                            104857601, -5, INT64_MAX, INT64_MIN, 5000000000};
  const int32_t kCounts[] = {0, 7, 999, 1000, -1, -99, -100, INT32_MAX,
                             INT32_MIN};
  std::mt19937_64 random(11);
  ScopedTempDir dir;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    int32_t sessions = kCounts[random() % std::size(kCounts)];
    int32_t aborted = kCounts[random() % std::size(kCounts)];
    int64_t bytes[kTrafficCellCount];
    for (int64_t& count : bytes) {
      count = i % 2 == 0 ? kBytes[random() % std::size(kBytes)]
                         : static_cast<int64_t>(random() % (int64_t{1} << 34));
    }
    int64_t in = 0;
    int64_t out = 0;
    for (int c = 0; c < kTrafficCellCount; c += 2) {
      in = AddBytes(in, bytes[c]);
      out = AddBytes(out, bytes[c + 1]);
    }
    char size[8][kSizeTextMax];
    const int64_t shown[8] = {bytes[0], bytes[1], bytes[2], bytes[3],
                              bytes[8], bytes[9], in,       out};
    for (int k = 0; k < 8; ++k)
      FormatSize(size[k], static_cast<uint64_t>(shown[k]));
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "%3d/%-3d  %5s/%-5s  %5s/%-5s  %5s/%-5s  %5s/%-5s\n",
                  sessions, aborted, size[0], size[1], size[2], size[3],
                  size[4], size[5], size[6], size[7]);
    PlatFile* info = PlatCreateText("info.txt");
    WriteShortInfoRow(info, sessions, aborted, bytes);
    PlatClose(info);
    ASSERT_EQ(ReadFile("info.txt"), DosText(expected));
  }
}

// The address in the console's progress, the summary's "Address:" line and
// the short info's first column, as "%20s" and "%14s" give it: shorter and
// longer than 14 characters, and as long as a record keeps it.
TEST_F(SummaryTest, AddressColumnsEqualPrintfFormatting) {
  const char* kAddresses[] = {"1:2/3", "2:5020/1042.7", "21:12345/6789.12",
                              "1234:12345/12345.1"};
  for (const char* address : kAddresses) Record(address);
  Settings.summaryStream = PlatCreateText("summary.txt");
  Settings.infoStream = PlatCreateText("info.txt");
  std::string console = Walk();
  std::string summary = ReadFile("summary.txt");
  std::string info = ReadFile("info.txt");
  for (const char* address : kAddresses) {
    SCOPED_TRACE(address);
    char line[128];
    std::snprintf(line, sizeof line, "%s%20s", std::string(20, '\b').c_str(),
                  address);
    EXPECT_NE(console.find(line), std::string::npos);
    std::snprintf(line, sizeof line, "\r\nAddress: %20s\r\nSessions",
                  address);
    EXPECT_NE(summary.find(line), std::string::npos);
    std::snprintf(line, sizeof line, "\r\n%14s    0/0        0/0   ", address);
    EXPECT_NE(info.find(line), std::string::npos);
  }
}

// A listed address gets its block; an entry whose address reads as
// 0:0/0.0, like the overall record's empty address, never gets the overall
// block.
TEST_F(SummaryTest, OverallBlockStaysOutOfPersonalFiles) {
  WriteFile("list.txt", "1:234/56 p.txt NATRF\r\n0:0/0 zero.txt NATRF\r\n");
  Settings.addressListPath = "list.txt";
  std::string loading;
  PlatConsoleCapture(&loading);
  LoadPersonalList();
  PlatConsoleCapture(nullptr);
  AddWorkedRecords();
  Settings.summaryStream = PlatCreateText("summary.txt");
  Walk();
  ASSERT_NE(PersonalList, nullptr);
  ASSERT_NE(PersonalList->next, nullptr);
  ASSERT_FALSE(PersonalList->tempName.empty());
  std::string personal = ReadFile(PersonalList->tempName);
  EXPECT_NE(personal.find(DosText("Sessions (Total/Aborted): 5/1\n")),
            std::string::npos);
  EXPECT_EQ(personal.find("Address:  "), std::string::npos);
  EXPECT_EQ(personal.find("Sessions (Total/Aborted): 7/1"), std::string::npos);
  EXPECT_TRUE(PersonalList->next->tempName.empty());
  EXPECT_NE(ReadFile("summary.txt").find("Sessions (Total/Aborted): 7/1"),
            std::string::npos);
}

}  // namespace
