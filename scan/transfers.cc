// Recording of file transfers: the address statistics, the files-list
// totals and rows, and the hand-over to the personal statistics files.
#include "scan/transfers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "reports/files_list_row.h"
#include "reports/listed_rows.h"
#include "reports/personal_files.h"
#include "base/capacities.h"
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

// The categories the filter lists, read again from its text whenever that
// changed: the six bytes of the text compare in two loads, where the walk
// of its letters costs a comparison and a branch for each.
struct ListedCategories {
  bool made = false;
  char filter[kFileTypeFilterMax] = {};
  bool listed[256] = {};  // by the byte of the category
};
ListedCategories Listed;

bool InFilter(FileCategory category) {
  const char* filter = Settings.fileTypeFilter;
  if (!Listed.made ||
      std::memcmp(Listed.filter, filter, kFileTypeFilterMax) != 0) {
    Listed = ListedCategories{};
    std::memcpy(Listed.filter, filter, kFileTypeFilterMax);
    // The letters before the terminator; no category is the terminator.
    for (size_t i = 0; i < kFileTypeFilterMax && filter[i] != '\0'; ++i) {
      Listed.listed[static_cast<unsigned char>(filter[i])] = true;
    }
    Listed.made = true;
  }
  return Listed.listed[static_cast<unsigned char>(category)];
}

[[gnu::always_inline]] inline void Record(char* lineBuffer,
                                          const TransferTexts& texts,
                                          Direction direction, int64_t size,
                                          int32_t cps, FileCategory category,
                                          const AddressText* wholeAddress) {
  ++PassCounts.transfers;
  // The seconds of the transfer, worked out once for both cells it goes to.
  const double seconds = TransferSeconds(size, cps);
  if (StatisticsWanted() && CurrentStats != nullptr) {
    AddTransferTo(CurrentStats, direction, category, size, cps, seconds);
    CountDayTransfer(direction, category, size);
  }
  if (!InFilter(category)) {
    ++PassCounts.unlisted;
  } else {
    AddToCell(direction == Direction::kInbound ? &FileTotals.inbound
                                               : &FileTotals.outbound,
              size, cps, seconds);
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

}  // namespace

void RecordCategorisedTransfer(char* lineBuffer, const TransferTexts& texts,
                               Direction direction, int64_t size, int32_t cps,
                               FileCategory category,
                               const AddressText* wholeAddress) {
  Record(lineBuffer, texts, direction, size, cps, category, wholeAddress);
}

void RecordTransfer(const TransferTexts& texts, Direction direction,
                    int64_t size, int32_t cps, FileCategory category,
                    const AddressText* wholeAddress) {
  Record(ReportLine, texts, direction, size, cps, category, wholeAddress);
}
