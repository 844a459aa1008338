// The totals of one run that the reports read: the reporting period, the
// files-list totals and the sum of the on-line times.
#ifndef KORVATH_STATS_RUN_TOTALS_H_
#define KORVATH_STATS_RUN_TOTALS_H_

#include <cstdint>

#include "base/capacities.h"
#include "stats/traffic.h"

// The calendar date of a date text and its year: known where the text names
// a month, which it does only once a date line or the first day has given
// the year too ("?? ???" has none).
struct CalendarDate {
  bool known = false;
  int32_t year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

struct ReportPeriodRecord {
  char startDate[kDateMax];    // date of the first timed line
  char startTime[kTimeMax];    // its time
  char currentDate[kDateMax];  // date of the latest timed line
  char currentTime[kTimeMax];  // its time
  bool started;                // a timed line has been read
  int64_t startSeconds;        // SecondsOfDateTime of the start
  int64_t endSeconds;          // SecondsOfDateTime of the end, after the pass
  // The year of currentDate: 0 until the first day or a date line gives
  // one. Only a recognised date ever uses its year, and a date is
  // recognised only after one of those two has set the year as well, so
  // this value never shows.
  int32_t currentYear;
  CalendarDate startCalendar;  // of startDate
  CalendarDate endCalendar;    // of currentDate, after the pass
};
extern ReportPeriodRecord ReportPeriod;

struct FileTotalsRecord {
  TrafficCell inbound;   // "=>"
  TrafficCell outbound;  // "<="
};
extern FileTotalsRecord FileTotals;

// Sum of all on-line seconds added to any record.
extern int64_t TotalOnlineTime;

// Initial period texts ("?? ???", "??:??:??", the current time midnight),
// zero totals.
void ResetRunTotals();

#endif  // KORVATH_STATS_RUN_TOTALS_H_
