// The files list as CSV (--csv): a header row, then one row for each row
// of the files list, written beside it.
#ifndef KORVATH_REPORTS_CSV_ROW_H_
#define KORVATH_REPORTS_CSV_ROW_H_

#include <cstdint>

#include "reports/files_list_row.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

struct PlatFile;

// Writes the header row to stream and starts its rows afresh.
void WriteCsvHeader(PlatFile* stream);
// Writes the row of a listed transfer to stream; date is the calendar date
// of texts.date. Formatted in the stream's buffer, or through lineBuffer
// (kLineBufferSize bytes) when the buffer has no room.
void WriteCsvRow(PlatFile* stream, const TransferTexts& texts,
                 const CalendarDate& date, Direction direction, int64_t size,
                 int32_t cps, FileCategory category, char* lineBuffer);

#endif  // KORVATH_REPORTS_CSV_ROW_H_
