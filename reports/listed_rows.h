// The rows of the transfers that the files list shows: the files list's
// own and, with --csv, the CSV's, formatted and written on a thread of
// their own where the processors allow. The thread that records the
// transfers then hands that thread one compact record of each, for both
// streams; without it a row is formatted where it is added. The bytes are
// the same either way.
#ifndef KORVATH_REPORTS_LISTED_ROWS_H_
#define KORVATH_REPORTS_LISTED_ROWS_H_

#include <cstdint>

#include "reports/files_list_row.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

struct PlatFile;

// Starts the rows of the files list (filesList) and of the CSV (csv, whose
// header row is written here); either may be null. Until FinishListedRows
// a stream given here takes no other writes: its rows may be another
// thread's.
void StartListedRows(PlatFile* filesList, PlatFile* csv);
// The rows of a listed transfer; calendar is the calendar date of its date
// text, which only the CSV reads (null without one). Where a row is written
// at once, lineBuffer (kLineBufferSize bytes) takes it when its stream's
// buffer has no room.
void AddListedRow(const TransferTexts& texts, const CalendarDate* calendar,
                  Direction direction, int64_t size, int32_t cps,
                  FileCategory category, char* lineBuffer);
// Lets the thread write every row added and end. The streams are then the
// caller's again (to close, and to report a failed write of a thread's as a
// failed close).
void FinishListedRows();

#endif  // KORVATH_REPORTS_LISTED_ROWS_H_
