// The model of a run's numbers, made from the period, the address list and
// the pass's counts after the log pass.
#include "reports/run_model.h"

#include <cstdint>

#include "settings/run_settings.h"

// Totals restart from an empty AddrStats and are summed over the address list by AddStatsInto, so
// refilling a model doesn't count twice. firstAddress points into that list, which must outlive
// its use through the model.
void BuildRunModel(RunModel* model) {
  model->start = {ReportPeriod.startDate, ReportPeriod.startTime,
                  ReportPeriod.startCalendar};
  model->end = {ReportPeriod.currentDate, ReportPeriod.currentTime,
                ReportPeriod.endCalendar};
  model->workSeconds = ReportPeriod.endSeconds - ReportPeriod.startSeconds;
  model->onlineSeconds = TotalOnlineTime;
  model->totals = AddrStats{};
  model->firstAddress = FirstAddrStats();
  for (const AddrStats* record = model->firstAddress; record != nullptr;
       record = record->next) {
    AddStatsInto(&model->totals, *record);
  }
  // AddStatsInto doesn't add onlineSeconds, so the sum takes the run-wide figure here.
  model->totals.onlineSeconds = TotalOnlineTime;
  model->fileTypeFilter = Settings.fileTypeFilter;
  model->filesListTotals = FileTotals;
  model->pass = PassCounts;
  model->codePage = Settings.codePage;
}

void AddStatsInto(AddrStats* sum, const AddrStats& record) {
  sum->sessions = AddCount(sum->sessions, record.sessions);
  sum->abortedSessions = AddCount(sum->abortedSessions, record.abortedSessions);
  for (int i = 0; i < kTrafficCellCount; ++i) {
    TrafficCell& total = sum->traffic[i];
    const TrafficCell& cell = record.traffic[i];
    total.files = AddCount(total.files, cell.files);
    total.bytes = AddBytes(total.bytes, cell.bytes);
    total.seconds = total.seconds + cell.seconds;
  }
}

// A base of zero or less gives 0.0 instead of a division; 1800 of 7200 gives 25.0. The result
// isn't capped at 100.
double OnlinePercentage(int64_t online, int64_t base) {
  if (base <= 0) return 0.0;
  return static_cast<double>(online) / static_cast<double>(base) * 100.0;
}

// Bytes per online second, 0.0 without online time. The casts keep the fraction: 5 bytes in 2
// seconds give 2.5.
double EffectiveRate(int64_t bytes, int64_t online) {
  if (online <= 0) return 0.0;
  return static_cast<double>(bytes) / static_cast<double>(online);
}
