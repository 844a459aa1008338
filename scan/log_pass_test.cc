// Tests of the log pass: the date arithmetic, the line kinds, the midnight
// rule, the first day and the line counter on the console.
#include "scan/log_pass.h"
#include "scan/log_time.h"
#include "scan/progress.h"
#include "stats/run_totals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/log_input.h"
#include "platform/platform.h"
#include "scan/log_blocks.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/personal_list.h"
#include "tests/test_util.h"

namespace {

struct AdvanceCase {
  const char* date;
  int32_t year;
  const char* nextDate;
  int32_t nextYear;
};

TEST(AdvanceDate, MovesOnByOneDay) {
  const AdvanceCase cases[] = {
      {"08 Mar", 2002, "09 Mar", 2002},
      {"30 Apr", 2002, "01 May", 2002},
      {"31 Dec", 1999, "01 Jan", 2000},  // year end
      {"28 Feb", 2000, "29 Feb", 2000},  // divisible by 400: leap
      {"28 Feb", 1999, "01 Mar", 1999},
      {"29 Feb", 2000, "01 Mar", 2000},
      {"28 Feb", 1900, "01 Mar", 1900},  // divisible by 100 only: no leap
      {"28 Feb", 2004, "29 Feb", 2004},
      {"?? ???", 0, "?? ???", 0},        // unknown month: never advanced
      {"07 Mai", 2002, "07 Mai", 2002},
  };
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + std::to_string(c.year));
    char date[kDateMax];
    std::strcpy(date, c.date);
    int32_t year = c.year;
    AdvanceDate(date, &year);
    EXPECT_STREQ(date, c.nextDate);
    EXPECT_EQ(year, c.nextYear);
  }
}

TEST(PadDay, PadsOneDigitDaysOnly) {
  char date[kDateMax] = "8 Mar ";
  EXPECT_TRUE(PadDay(date));
  EXPECT_STREQ(date, "08 Mar ");
  std::strcpy(date, "18 Mar");
  EXPECT_FALSE(PadDay(date));
  EXPECT_STREQ(date, "18 Mar");
}

TEST(MonthOfDate, ReadsTheLettersAtPositionsThreeToFive) {
  const struct {
    const char* date;
    int month;
  } cases[] = {
      {"01 Jan", 0}, {"01 Feb", 1}, {"01 Mar", 2},  {"01 Apr", 3},
      {"01 May", 4}, {"01 Jun", 5}, {"01 Jul", 6},  {"01 Aug", 7},
      {"01 Sep", 8}, {"01 Oct", 9}, {"01 Nov", 10}, {"01 Dec", 11},
      {"01 Fxx", 1},    // F alone decides
      {"?? ???", -1},   // the initial date
      {"01 Mai", -1},   // M, neither r nor y
      {"01 jan", -1},   // letters compare exactly
      {"01 J", -1},     // text ends early
      {"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(MonthOfDate(c.date), c.month);
  }
}

TEST(SecondsOfDateTime, CountsFromTheEpochInTheGregorianCalendar) {
  const struct {
    const char* date;
    const char* time;
    int32_t year;
    int64_t seconds;
  } cases[] = {
      {"18 Mar", "00:00:00", 1999, 921715200},
      {"29 Feb", "00:00:00", 2000, 951782400},
      {"01 Jan", "00:00:00", 1970, 0},
      {"31 Dec", "00:00:00", 1969, -86400},
      {"01 Mar", "00:00:00", 2100, 4107542400},  // past the 32-bit range
      {"01 Jan", "00:00:00", 1, -62135596800},
      {"01 Jan", "12:3", 1970, 12 * 3600 + 3 * 60},  // parts not reached: 0
      {"?? ???", "01:00:00", 0, 3600},  // unknown month: one fixed day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    EXPECT_EQ(SecondsOfDateTime(c.date, c.time, c.year), c.seconds);
  }
  EXPECT_EQ(SecondsOfDateTime("01 May", "12:00:00", 2002) -
                SecondsOfDateTime("30 Apr", "12:00:00", 2002),
            86400);
}

// Runs the pass over a log with the given first day (null: the default) and
// gives the console output of the pass.
std::string ScanText(const std::string& log, const char* firstDay = nullptr) {
  ScopedTempDir dir;
  ResetRunState();
  if (firstDay != nullptr) std::strcpy(Settings.firstDay, firstDay);
  return ScanLogText(log);
}

// A date line: separators at columns 0 and 9, the date from column 12.
std::string DateLine(const char* date) {
  return std::string("\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  ") + date +
         ", Brindle started\r\n";
}

// text with a NUL byte at pos.
std::string WithNul(std::string text, size_t pos) {
  text[pos] = '\0';
  return text;
}

TEST(ScanLog, KeepsDateAndYearByTheRules) {
  const struct {
    const char* name;
    const char* firstDay;
    std::string log;
    const char* startDate;
    const char* endDate;
    const char* endTime;
    int32_t endYear;
  } cases[] = {
      {"one-digit day: year from column 18", nullptr,
       DateLine("8 Mar 2002") + "12:00:00  x\r\n", "08 Mar", "08 Mar",
       "12:00:00", 2002},
      {"two-digit day: year from column 19", nullptr,
       DateLine("18 Mar 1999") + "12:00:00  x\r\n", "18 Mar", "18 Mar",
       "12:00:00", 1999},
      {"clock runs back without a date line", nullptr,
       DateLine("8 Mar 2002") + "23:59:50  x\r\n00:00:10  x\r\n", "08 Mar",
       "09 Mar", "00:00:10", 2002},
      {"a date line between: its date, no day added", nullptr,
       DateLine("8 Mar 2002") + "23:59:50  x\r\n" + DateLine("9 Mar 2002") +
           "00:00:10  x\r\n",
       "08 Mar", "09 Mar", "00:00:10", 2002},
      {"second backward step adds another day", nullptr,
       DateLine("8 Mar 2002") + "23:00:00  x\r\n01:00:00  x\r\n"
                                "00:30:00  x\r\n",
       "08 Mar", "10 Mar", "00:30:00", 2002},
      {"year end", nullptr,
       DateLine("31 Dec 1999") + "23:00:00  x\r\n01:00:00  x\r\n", "31 Dec",
       "01 Jan", "01:00:00", 2000},
      {"first day 05/03/99", "05/03/99", "12:00:00  x\r\n", "05 Mar",
       "05 Mar", "12:00:00", 1999},
      {"first day 05/03/01", "05/03/01", "12:00:00  x\r\n", "05 Mar",
       "05 Mar", "12:00:00", 2001},
      {"first day 29/02/00: leap year", "29/02/00",
       "23:00:00  x\r\n01:00:00  x\r\n", "29 Feb", "01 Mar", "01:00:00",
       2000},
      {"first day without a year is ignored", "12/05/", "12:00:00  x\r\n",
       "?? ???", "?? ???", "12:00:00", 0},
      {"first day 31/02/99 is ignored", "31/02/99", "12:00:00  x\r\n",
       "?? ???", "?? ???", "12:00:00", 0},
      {"first day with month 13 is ignored", "01/13/99", "12:00:00  x\r\n",
       "?? ???", "?? ???", "12:00:00", 0},
      {"the first date line replaces the first day", "05/03/99",
       "12:00:00  x\r\n" + DateLine("7 Mar 2002") + "13:00:00  x\r\n",
       "05 Mar", "07 Mar", "13:00:00", 2002},
      {"unknown month letters: the line sets nothing", nullptr,
       DateLine("6 May 2002") + "23:00:00  x\r\n" + DateLine("7 Mai 2002") +
           "01:00:00  x\r\n",
       "06 May", "07 May", "01:00:00", 2002},
      {"31 Apr is no date", nullptr,
       DateLine("30 Apr 2002") + "12:00:00  x\r\n" + DateLine("31 Apr 2002") +
           "13:00:00  x\r\n",
       "30 Apr", "30 Apr", "13:00:00", 2002},
      {"date line too short for its year", nullptr,
       DateLine("8 Mar 2002") + "12:00:00  x\r\n" +
           "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  9 Mar\r\n" +
           "13:00:00  x\r\n",
       "08 Mar", "08 Mar", "13:00:00", 2002},
      {"year without digits", nullptr,
       DateLine("8 Mar 2002") + "12:00:00  x\r\n" + DateLine("9 Mar x") +
           "13:00:00  x\r\n",
       "08 Mar", "08 Mar", "13:00:00", 2002},
      {"an absurd year is clamped", nullptr,
       DateLine("31 Dec 99999999999999999999999") + "23:00:00  x\r\n" +
           "01:00:00  x\r\n",
       "31 Dec", "01 Jan", "01:00:00", 10000000},
      {"no date: the clock running back changes nothing", nullptr,
       "23:00:00  x\r\n01:00:00  x\r\n", "?? ???", "?? ???", "01:00:00", 0},
      {"a NUL ends the line: no timed line", nullptr,
       WithNul("12:00:00  x\r\n", 4), "?? ???", "?? ???", "00:00:00", 0},
      {"a NUL ends the line: no date line", nullptr,
       DateLine("8 Mar 2002") + "12:00:00  x\r\n" +
           WithNul(DateLine("9 Mar 2002"), 5) +
           "13:00:00  x\r\n",
       "08 Mar", "08 Mar", "13:00:00", 2002},
      {"a short timed line keeps no line end in its time", nullptr,
       "12:34:5\r\n", "?? ???", "?? ???", "12:34:5", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScanText(c.log, c.firstDay);
    EXPECT_STREQ(ReportPeriod.startDate, c.startDate);
    EXPECT_STREQ(ReportPeriod.currentDate, c.endDate);
    EXPECT_STREQ(ReportPeriod.currentTime, c.endTime);
    EXPECT_EQ(ReportPeriod.endSeconds,
              SecondsOfDateTime(c.endDate, c.endTime, c.endYear));
  }
}

// The date and time of each row are those of its line, when the clock
// runs back in the middle of a block and when a date line comes between
// transfers; the same with --from/--to, where every timed line is taken.
TEST(ScanLog, RowsTakeTheDateAndTimeOfTheirLine) {
  const std::string log =
      DateLine("8 Mar 2002") + "23:59:58  Address:  2:50/1\r\n" +
      "23:59:59  Recv: a.pkt (100), CPS: 10\r\n" +
      "23:59:59  poll\r\n" +
      "00:00:01  Recv: b.pkt (100), CPS: 10\r\n" +
      "00:00:02  Recv: c.pkt (100), CPS: 10\r\n" +
      DateLine("12 Mar 2002") + "00:00:03  Recv: d.pkt (100), CPS: 10\r\n" +
      "00:00:01  Recv: e.pkt (100), CPS: 10\r\n";
  const std::vector<std::string> expected = {
      "08 Mar 23:59:59 A.PKT", "09 Mar 00:00:01 B.PKT", "09 Mar 00:00:02 C.PKT",
      "12 Mar 00:00:03 D.PKT", "13 Mar 00:00:01 E.PKT"};
  for (const char* days : {"", "--from=2002-03-01"}) {
    SCOPED_TRACE(days);
    ScopedTempDir dir;
    WriteFile("log.txt", log);
    std::vector<std::string> args = {"log.txt", "/o:files.txt"};
    if (*days != '\0') args.push_back(days);
    ASSERT_EQ(RunInProcess(args).status, 0);
    // Each row: its date and time, then the name as the last field but
    // the size and CPS.
    std::vector<std::string> rows;
    const std::string list = ReadFile("files.txt");
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find("\r\n", at);
      if (end == std::string::npos) end = list.size();
      const std::string row = list.substr(at, end - at);
      at = end + 2;
      const size_t arrow = row.find(" => ");
      if (arrow == std::string::npos) continue;
      const size_t name = row.find_first_not_of(' ', arrow + 4);
      rows.push_back(row.substr(0, 15) + " " +
                     row.substr(name, row.find(' ', name) - name));
    }
    EXPECT_EQ(rows, expected);
  }
}

TEST(ScanLog, FixesTheStartAtTheFirstTimedLine) {
  ScanText(DateLine("8 Mar 2002") + "21:58:02  up\r\n" + DateLine("9 Mar 2002") +
           "07:30:00  poll\r\n");
  EXPECT_TRUE(ReportPeriod.started);
  EXPECT_STREQ(ReportPeriod.startDate, "08 Mar");
  EXPECT_STREQ(ReportPeriod.startTime, "21:58:02");
  EXPECT_EQ(ReportPeriod.endSeconds - ReportPeriod.startSeconds,
            2 * 3600 + 1 * 60 + 58 + 7 * 3600 + 30 * 60);
}

TEST(ScanLog, EmptyLogKeepsTheInitialPeriod) {
  EXPECT_EQ(ScanText(""), "\nProcessing log...\nLine:         \nProcessed.\n");
  EXPECT_FALSE(ReportPeriod.started);
  EXPECT_STREQ(ReportPeriod.startDate, "?? ???");
  EXPECT_STREQ(ReportPeriod.startTime, "??:??:??");
  EXPECT_STREQ(ReportPeriod.currentDate, "?? ???");
  EXPECT_STREQ(ReportPeriod.currentTime, "00:00:00");
  EXPECT_EQ(ReportPeriod.startSeconds, 0);
  EXPECT_EQ(ReportPeriod.endSeconds, 0);
}

// "\b\b\b\b\b\b\b\b%8lu" for 1 .. n.
std::string Counter(unsigned long from, unsigned long to) {
  std::string text;
  for (unsigned long n = from; n <= to; ++n) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "\b\b\b\b\b\b\b\b%8lu", n);
    text += shown;
  }
  return text;
}

TEST(ScanLog, CountsEveryLinePieceOnTheConsole) {
  // A line end alone, a one-character line, a line of 5000 characters (two
  // pieces), a timed line without line end.
  std::string log = "\r\nx\r\n" + std::string(5000, 'y') + "\r\n12:00:00  z";
  EXPECT_EQ(ScanText(log), "\nProcessing log...\nLine:         " +
                               Counter(1, 5) + "\nProcessed.\n");
}

// A text the pass writes to the console (here: a personal file that can't
// be created, at the transfer on line 3) comes after the counts of the lines
// before it, though the counts are written a block at a time.
TEST(ScanLog, MessageDuringThePassFollowsTheCountsBeforeIt) {
  const std::string log = DateLine("8 Mar 2002") +
                          "10:00:00  Address:  2:50/1\r\n"
                          "10:00:01  Recv: a.pkt (100), CPS: 10\r\n"
                          "10:00:02  (+) Session completed\r\n";
  for (int workers : {0, 3}) {
    SCOPED_TRACE(workers);
    LogPassWorkers = workers;
    // The failing operation that is the temporary file's name: the first
    // that gives its message (earlier ones are reads and thread starts).
    std::string console;
    for (int failing = 1; failing < 20; ++failing) {
      ScopedTempDir dir;
      ResetRunState();
      auto* entry = new PersonalEntry{};
      std::strcpy(entry->address, "2:50/1");
      entry->key = ParseAddressKey("2:50/1");
      std::strcpy(entry->categories, "N");
      entry->fileName = "p.txt";
      PersonalList = entry;
      WriteFile("log.txt", log);
      Settings.logInputs.push_back(StartLogInput(PlatOpenTextRead("log.txt")));
      console.clear();
      PlatConsoleCapture(&console);
      PlatFailNthOperation(failing);
      ScanLog();
      PlatFailNthOperation(0);
      PlatConsoleCapture(nullptr);
      CloseLogInput(Settings.logInputs[0]);
      Settings.logInputs.clear();
      ReleasePersonalList();
      if (console.find("Can't open _ta") != std::string::npos) break;
    }
    EXPECT_EQ(console, "\nProcessing log...\nLine:         " + Counter(1, 2) +
                           "Can't open _ta\n" + Counter(3, 4) +
                           "\nProcessed.\n");
  }
  LogPassWorkers = -1;
}

// The reports and the console are the same however many workers analyse
// the log: a log of many blocks, with its date lines, clock running back at
// each copy and personal files.
TEST(ScanLog, SameOutputForAnyNumberOfWorkers) {
  std::string example = ReadFile(SourcePath("examples/brindle.log"));
  std::string log;
  while (log.size() < 12 * kLogBlockSize) log += example;
  const char* reports[] = {"files.txt", "summary.txt", "info.txt"};
  std::vector<std::string> first;
  // Also when the system gives fewer threads than asked for: none at all,
  // or two workers' of the three asked for.
  struct Run {
    int workers;
    int threadStarts;  // -1: as many as asked for
  } runs[] = {{0, -1}, {1, -1}, {3, -1}, {3, 0}, {3, 2}};
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << run.workers << " workers, "
                                    << run.threadStarts << " thread starts");
    LogPassWorkers = run.workers;
    PlatFailThreadStartsAfter(run.threadStarts);
    ScopedTempDir dir;
    WriteFile("log.txt", log);
    WriteFile("list.txt", ReadFile(SourcePath("examples/addrlist.txt")));
    RunResult result = RunInProcess({"log.txt", "/o:files.txt", "/s:summary.txt",
                                     "/i:info.txt", "/p:list.txt"});
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> output = {result.console};
    for (const char* report : reports) output.push_back(ReadFile(report));
    for (const std::string& name : ListDir(".")) {
      if (name != "log.txt" && name != "list.txt") {
        output.push_back(name + ":" + ReadFile(name));
      }
    }
    if (first.empty()) {
      first = output;
    } else {
      EXPECT_TRUE(output == first);
    }
  }
  LogPassWorkers = -1;
  PlatFailThreadStartsAfter(-1);
}

TEST(LineCounterText, MatchesPrintfPastEightDigits) {
  const unsigned long starts[] = {0, 99999990, 999999990};
  for (unsigned long start : starts) {
    SCOPED_TRACE(start);
    LineCounterText counter;
    StartLineCounter(&counter, start);
    std::string shown;
    for (int i = 0; i < 20; ++i) {
      IncrementLineCounter(&counter);
      shown += LineCounterView(counter);
    }
    EXPECT_EQ(shown, Counter(start + 1, start + 20));
  }
}

}  // namespace
