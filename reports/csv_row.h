// The files list as CSV (--csv): a header row, then one row for each row
// of the files list (csv_rows.h hands them over).
#ifndef KORVATH_REPORTS_CSV_ROW_H_
#define KORVATH_REPORTS_CSV_ROW_H_

#include <cstdint>

#include "base/capacities.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

struct PlatFile;

// What the row of a listed transfer is made of, the texts in buffers of
// the sizes the pass keeps them in; calendar is the calendar date of the
// date text. Whole 16-byte pieces, so that it can be copied as such.
struct alignas(16) CsvRecord {
  char date[kDateMax];
  char time[kTimeMax];
  char address[kAddressMax];
  char name[kFileNameMax];
  CalendarDate calendar;
  int64_t size;
  int32_t cps;
  Direction direction;
  FileCategory category;
};
static_assert(sizeof(CsvRecord) % 16 == 0);

// Writes the header row to stream and starts its rows afresh.
void WriteCsvHeader(PlatFile* stream);
// Writes the row of the record to stream, formatted in the stream's
// buffer, or through lineBuffer (kLineBufferSize bytes) when the buffer has
// no room.
void WriteCsvRow(PlatFile* stream, const CsvRecord& record, char* lineBuffer);

#endif  // KORVATH_REPORTS_CSV_ROW_H_
