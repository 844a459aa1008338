// The totals of one run that the reports read: the reporting period, the
// files-list totals and the sum of the on-line times.
#ifndef KORVATH_STATS_RUN_TOTALS_H_
#define KORVATH_STATS_RUN_TOTALS_H_

#include <cstdint>

#include "base/capacities.h"
#include "stats/traffic.h"

struct ReportPeriodRecord {
  char startDate[kDateMax];    // date of the first timed line
  char startTime[kTimeMax];    // its time
  char currentDate[kDateMax];  // date of the latest timed line
  char currentTime[kTimeMax];  // its time
  bool started;                // a timed line has been read
  int64_t startSeconds;        // SecondsOfDateTime of the start
  int64_t endSeconds;          // SecondsOfDateTime of the end, after the pass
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
