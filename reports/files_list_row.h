// The row of one transfer in the files list, "%s %s %20s %s %12s % 10s % 5d".
#ifndef KORVATH_REPORTS_FILES_LIST_ROW_H_
#define KORVATH_REPORTS_FILES_LIST_ROW_H_

#include <cstdint>

#include "base/capacities.h"
#include "stats/traffic.h"

struct PlatFile;

// The texts of a transfer in buffers of the sizes the pass keeps them in,
// each terminated within its buffer, so that they are copied whole.
struct TransferTexts {
  const char (&date)[kDateMax];
  const char (&time)[kTimeMax];
  const char (&address)[kAddressMax];
  const char (&name)[kFileNameMax];  // upper case
};

// Writes the row to stream, formatted in the stream's buffer, or through
// lineBuffer (kLineBufferSize bytes) when the buffer has no room.
void WriteFilesListRow(PlatFile* stream, const TransferTexts& texts,
                       Direction direction, int64_t size, int32_t cps,
                       char* lineBuffer);

#endif  // KORVATH_REPORTS_FILES_LIST_ROW_H_
