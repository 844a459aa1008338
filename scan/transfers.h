// Recording of file transfers: category by file name, address statistics,
// files-list totals and rows, and the hand-over to the personal files.
#ifndef KORVATH_SCAN_TRANSFERS_H_
#define KORVATH_SCAN_TRANSFERS_H_

#include <cstdint>
#include <string_view>

#include "scan/line_scan.h"
#include "scan/log_pass.h"
#include "stats/addr_stats.h"
#include "stats/traffic.h"

// Upper-cases name in place and gives its category letter.
FileCategory CategoryOfFile(char* name);

// Scans a plain transfer line with TplSent or TplRecv and records it.
void RecordPlainTransfer(std::string_view text, const char* format,
                         char* lineBuffer, Direction direction,
                         const char* address, const char* date,
                         const char* time);
// Scans a completion line for its CPS and records the pending transfer.
void RecordBatchTransfer(std::string_view text, const char* format,
                         char* lineBuffer, Direction direction,
                         const char* address, const char* name, int64_t size,
                         const char* date, const char* time);
// Records one transfer; name is upper-cased in place.
void RecordTransfer(char* lineBuffer, const char* date, const char* time,
                    const char* address, Direction direction, char* name,
                    int64_t size, int32_t cps);
// The texts of a transfer in buffers of the sizes the pass keeps them in,
// each terminated within its buffer, so that they are copied whole.
struct TransferTexts {
  const char (&date)[kDateMax];
  const char (&time)[kTimeMax];
  const char (&address)[kAddressMax];
  const char (&name)[kFileNameMax];  // upper case
};
// Copies a terminated text into a buffer, cut to fit.
template <size_t kCapacity>
inline void CopyCut(char (&to)[kCapacity], const char* from) {
  size_t i = 0;
  for (; i + 1 < kCapacity && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

// The same for texts so kept and a name whose category CategoryOfFile gave.
void RecordCategorisedTransfer(char* lineBuffer, const TransferTexts& texts,
                               Direction direction, int64_t size, int32_t cps,
                               FileCategory category);

#endif  // KORVATH_SCAN_TRANSFERS_H_
