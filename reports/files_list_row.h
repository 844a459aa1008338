// The row of one transfer in the files list, "%s %s %20s %s %12s % 10s % 5d".
#ifndef KORVATH_REPORTS_FILES_LIST_ROW_H_
#define KORVATH_REPORTS_FILES_LIST_ROW_H_

#include <cstddef>
#include <cstdint>

#include "reports/listed_transfer.h"
#include "stats/traffic.h"

struct PlatFile;

// Writes the row to stream, formatted in the stream's buffer, or through
// lineBuffer (kLineBufferSize bytes) when the buffer has no room.
void WriteFilesListRow(PlatFile* stream, const TransferTexts& texts,
                       Direction direction, int64_t size, int32_t cps,
                       char* lineBuffer);
// The rows of records[0, count) (stored by StoreListedTransfer), each as
// WriteFilesListRow writes it, formatted a run of rows at a time in the
// stream's buffer (or through lineBuffer).
void WriteFilesListRows(PlatFile* stream, const ListedTransfer* records,
                        size_t count, char* lineBuffer);

#endif  // KORVATH_REPORTS_FILES_LIST_ROW_H_
