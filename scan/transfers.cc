// Recording of file transfers: the address statistics, the files-list
// totals and rows, and the hand-over to the personal statistics files.
#include "scan/transfers.h"

#include "reports/csv_row.h"
#include "reports/files_list_row.h"
#include "reports/personal_files.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "scan/log_time.h"
#include "stats/pass_counts.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"

namespace {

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
  }
  if (!InFilter(category)) {
    ++PassCounts.unlisted;
  } else {
    AddToCell(direction == Direction::kInbound ? &FileTotals.inbound
                                               : &FileTotals.outbound,
              size, cps);
    if (Settings.filesListStream != nullptr) {
      WriteFilesListRow(Settings.filesListStream, texts, direction, size, cps,
                        lineBuffer);
    }
    if (Settings.csvStream != nullptr) {
      WriteCsvRow(Settings.csvStream, texts,
                  CalendarOf(texts.date, ReportPeriod.currentYear), direction,
                  size, cps, category, lineBuffer);
    }
  }
  // Without an address list no transfer has a personal file.
  if (PersonalList == nullptr) return;
  AddressKey key = wholeAddress == nullptr
                       ? ParseAddressKey(texts.address)
                       : KeyOfAddress(texts.address, *wholeAddress);
  WritePersonalRow(texts.date, texts.time, key, direction, texts.name, size,
                   cps, category, lineBuffer);
}
