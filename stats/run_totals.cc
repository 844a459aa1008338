// The totals of one run.
#include "stats/run_totals.h"

#include <cstring>

// Defines the run's shared totals and gives them their starting values; until ResetRunTotals runs,
// the period texts are empty strings, not question marks.
ReportPeriodRecord ReportPeriod;
FileTotalsRecord FileTotals;
int64_t TotalOnlineTime = 0;

void ResetRunTotals() {
  std::strcpy(ReportPeriod.startDate, "?? ???");
  std::strcpy(ReportPeriod.startTime, "??:??:??");
  std::strcpy(ReportPeriod.currentDate, "?? ???");
  std::strcpy(ReportPeriod.currentTime, "00:00:00");
  ReportPeriod.started = false;
  ReportPeriod.startSeconds = 0;
  ReportPeriod.endSeconds = 0;
  ReportPeriod.currentYear = 0;
  ReportPeriod.startCalendar = CalendarDate{};
  ReportPeriod.endCalendar = CalendarDate{};
  FileTotals = FileTotalsRecord{};
  TotalOnlineTime = 0;
}
