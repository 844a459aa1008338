// The files list as CSV (--csv): a header row, then one row for each row
// of the files list (listed_rows.h hands them over).
#ifndef KORVATH_REPORTS_CSV_ROW_H_
#define KORVATH_REPORTS_CSV_ROW_H_

#include <cstdint>

#include "reports/listed_transfer.h"

struct PlatFile;

// Writes the header row to stream and starts its rows afresh.
void WriteCsvHeader(PlatFile* stream);
// Writes the row of the record to stream, formatted in the stream's
// buffer, or through lineBuffer (kLineBufferSize bytes) when the buffer has
// no room.
void WriteCsvRow(PlatFile* stream, const ListedTransfer& record, char* lineBuffer);

#endif  // KORVATH_REPORTS_CSV_ROW_H_
