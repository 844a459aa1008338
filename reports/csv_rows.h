// The CSV rows of a run (--csv), formatted and written on a thread of their
// own: the thread that records the transfers hands it a compact record of
// each, so that the CSV adds little to the pass beside the files list.
// Without that thread the rows are formatted where they are added; the
// bytes are the same either way.
#ifndef KORVATH_REPORTS_CSV_ROWS_H_
#define KORVATH_REPORTS_CSV_ROWS_H_

#include <cstdint>

#include "reports/files_list_row.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

struct PlatFile;

// Writes the header row to stream and starts the thread of its rows, where
// there is more than one processor and the thread and its memory can be
// had. Until FinishCsvRows the stream is the thread's: nothing else writes
// to it.
void StartCsvRows(PlatFile* stream);
// The row of a listed transfer, as WriteCsvRow takes it: handed to the
// thread, or, when none runs, written to stream at once (through
// lineBuffer, kLineBufferSize bytes, when its buffer has no room).
void AddCsvRow(PlatFile* stream, const TransferTexts& texts,
               const CalendarDate& date, Direction direction, int64_t size,
               int32_t cps, FileCategory category, char* lineBuffer);
// Lets the thread write every row added and end; nothing when none runs.
// The stream is then the caller's again (to close, and to report a failed
// write of the thread's as a failed close).
void FinishCsvRows();

#endif  // KORVATH_REPORTS_CSV_ROWS_H_
