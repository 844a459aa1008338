// The daily table: one row per day in the columns of the short traffic info.
#include "reports/daily_table.h"

#include <cstdio>

#include "platform/platform.h"
#include "reports/category_block.h"
#include "reports/format.h"
#include "reports/summary.h"
#include "settings/run_settings.h"
#include "stats/run_totals.h"
#include "stats/day_stats.h"
#include "stats/traffic.h"

namespace {

// 75 hyphens, as under the heading of the short info.
constexpr char kRule[] =
    "-------------------------------------"
    "--------------------------------------\n";

}  // namespace

char* FormatDay(char* out, int64_t day) {
  if (day == kUndatedDay) {
    std::snprintf(out, kDayTextMax, "undated");
    return out;
  }
  CivilDate date = CivilOfDay(day);
  std::snprintf(out, kDayTextMax, "%02d %s %lld", date.day,
                kMonthNames[date.month - 1], static_cast<long long>(date.year));
  return out;
}

// Daily Traffic from 08 Mar - 21:58:02 to 10 Mar - 21:00:00
// Total Work Time: 47:01:58
//
//                 Sessions   Netmail      Arcmail        Files        Total
//           Date  All/Fail    In/Out       In/Out       In/Out       In/Out
// ---------------------------------------------------------------------------
//    08 Mar 2004    2/1    2.93K/1.46K   240K/100K   1.50M/0      1.74M/101K
// ---------------------------------------------------------------------------
//         Total:    2/1    2.93K/1.46K   240K/100K   1.50M/0      1.74M/101K
// ---------------------------------------------------------------------------
// Brindle file traffic analyzer. Version 0.05b4
void WriteDailyTable(PlatFile* stream) {
  ClockParts workTime =
      SplitSeconds(ReportPeriod.endSeconds - ReportPeriod.startSeconds);
  WritePeriodHeader(stream, "Daily Traffic", workTime);
  PlatWrite(stream,
            "                Sessions   Netmail      Arcmail        Files"
            "        Total\n"
            "          Date  All/Fail    In/Out       In/Out       In/Out"
            "       In/Out\n");
  PlatWrite(stream, kRule);
  int32_t sessions = 0;
  int32_t aborted = 0;
  int64_t total[2 * kCategoryCount] = {};
  char dayText[kDayTextMax];
  char label[kDayTextMax + 4];
  for (const auto& [key, day] : DayStats.days) {
    std::snprintf(label, sizeof label, "%14s  ", FormatDay(dayText, day.day));
    PlatWrite(stream, label);
    WriteShortInfoRow(stream, day.sessions, day.abortedSessions, day.bytes);
    sessions = AddCount(sessions, day.sessions);
    aborted = AddCount(aborted, day.abortedSessions);
    for (int c = 0; c < 2 * kCategoryCount; ++c) {
      total[c] = AddBytes(total[c], day.bytes[c]);
    }
  }
  PlatWrite(stream, kRule);
  PlatWrite(stream, "        Total:  ");
  WriteShortInfoRow(stream, sessions, aborted, total);
  PlatWrite(stream, kRule);
  WriteReportFooter(stream);
}
