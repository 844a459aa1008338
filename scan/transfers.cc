// Recording of file transfers: the address statistics, the files-list
// totals and rows, and the hand-over to the personal statistics files.
#include "scan/transfers.h"

#include <cstdint>

#include "reports/files_list_row.h"
#include "reports/listed_rows.h"
#include "reports/personal_files.h"
#include "scan/kept_date.h"
#include "scan/log_time.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/day_stats.h"
#include "stats/pass_counts.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"

namespace {

// The calendar date of the rows' date text.
KeptOfDate<CalendarDate, CalendarOf> RowsCalendar;

bool InFilter(FileCategory category) {
  for (const char* listed = Settings.fileTypeFilter; *listed != '\0';
       ++listed) {
    if (*listed == category) return true;
  }
  return false;
}

}  // namespace

void RecordCategorisedTransfer(char* lineBuffer, const TransferTexts& texts,
                               Direction direction, int64_t size, int32_t cps,
                               FileCategory category,
                               const AddressText* wholeAddress) {
  ++PassCounts.transfers;
  if (StatisticsWanted() && CurrentStats != nullptr) {
    AddTransferTo(CurrentStats, direction, category, size, cps);
    CountDayTransfer(direction, category, size);
  }
  if (!InFilter(category)) {
    ++PassCounts.unlisted;
  } else {
    AddToCell(direction == Direction::kInbound ? &FileTotals.inbound
                                               : &FileTotals.outbound,
              size, cps);
    // Only the CSV reads the calendar date of the row.
    const CalendarDate* calendar =
        Settings.csvStream == nullptr
            ? nullptr
            : &RowsCalendar.Of(texts.date, ReportPeriod.currentYear);
    AddListedRow(texts, calendar, direction, size, cps, category, lineBuffer);
  }
  // Without an address list no transfer has a personal file.
  if (PersonalList == nullptr) return;
  AddressKey key = wholeAddress == nullptr
                       ? ParseAddressKey(texts.address)
                       : KeyOfAddress(texts.address, *wholeAddress);
  WritePersonalRow(texts.date, texts.time, key, direction, texts.name, size,
                   cps, category, lineBuffer);
}
