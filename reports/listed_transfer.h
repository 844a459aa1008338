// A transfer that the files list shows, as its rows (the files list's and
// the CSV's) are made from it.
#ifndef KORVATH_REPORTS_LISTED_TRANSFER_H_
#define KORVATH_REPORTS_LISTED_TRANSFER_H_

#include <cstddef>
#include <cstdint>

#include "base/capacities.h"
#include "reports/files_list_row.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

// The texts in buffers of the sizes the pass keeps them in, each field on
// an eight-byte bound and the calendar date packed, so that the pass stores
// a transfer as twelve whole words loaded straight from where its texts
// are kept (listed_rows.cc).
struct alignas(16) ListedTransfer {
  char date[kDateMax];
  char datePad[16 - kDateMax];
  char time[kTimeMax];
  char timePad[16 - kTimeMax];
  char address[kAddressMax];
  char addressPad[24 - kAddressMax];
  char name[kFileNameMax];
  // The calendar date of the date text, and the category.
  int32_t year;
  uint8_t month;
  uint8_t day;
  bool known;
  FileCategory category;
  int64_t size;
  int32_t cps;
  Direction direction;

  TransferTexts Texts() const {
    return TransferTexts{date, time, address, name};
  }
  CalendarDate Calendar() const {
    return CalendarDate{known, year, month, day};
  }
};
static_assert(sizeof(ListedTransfer) == 96);
static_assert(offsetof(ListedTransfer, time) == 16 &&
              offsetof(ListedTransfer, address) == 32 &&
              offsetof(ListedTransfer, name) == 56 &&
              offsetof(ListedTransfer, year) == 72 &&
              offsetof(ListedTransfer, size) == 80 &&
              offsetof(ListedTransfer, cps) == 88 &&
              sizeof(Direction) == 4);

#endif  // KORVATH_REPORTS_LISTED_TRANSFER_H_
