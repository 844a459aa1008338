// The numbers of a run in one record, exact, as the reports for scripts
// (--json) give them: the period with its years, the work time, the overall
// totals, the per-address records in address order and the counts of the
// pass. Also the rates the text reports derive, from one place.
#ifndef KORVATH_REPORTS_RUN_MODEL_H_
#define KORVATH_REPORTS_RUN_MODEL_H_

#include <cstdint>

#include "stats/addr_stats.h"
#include "stats/pass_counts.h"
#include "stats/run_totals.h"

// One end of the reporting period: its texts as the reports show them, and
// the calendar date where the log gives it.
struct PeriodEndModel {
  const char* date;  // "15 Mar", or "?? ???"
  const char* time;  // "08:00:00"
  CalendarDate calendar;
};

struct RunModel {
  PeriodEndModel start;
  PeriodEndModel end;
  int64_t workSeconds;             // end minus start
  int64_t onlineSeconds;           // of all sessions: the addresses' base
  AddrStats totals;                // every address summed, onlineSeconds set
  const AddrStats* firstAddress;   // the smallest; the others along next
  const char* fileTypeFilter;
  FileTotalsRecord filesListTotals;
  PassCountsRecord pass;
  int codePage;
};

// The model of the run after the log pass. Points into the address list,
// which must stay until the model's last use.
void BuildRunModel(RunModel* model);

// Adds the counters of record into sum: sessions and files stop at the
// 32-bit limit, bytes wrap as AddBytes does, seconds are summed as doubles.
// onlineSeconds is not summed.
void AddStatsInto(AddrStats* sum, const AddrStats& record);

// bytes / seconds, the rate of a cell or a sum of cells; 0 unless some
// seconds were logged. Inline: the summary works it out for every cell.
inline double TransferRate(int64_t bytes, double seconds) {
  if (!(seconds > 0.0)) return 0.0;
  return static_cast<double>(bytes) / seconds;
}
// online / base * 100; 0 unless base is positive.
double OnlinePercentage(int64_t online, int64_t base);
// bytes / online, the effective rate of a record; 0 unless online is
// positive.
double EffectiveRate(int64_t bytes, int64_t online);

#endif  // KORVATH_REPORTS_RUN_MODEL_H_
