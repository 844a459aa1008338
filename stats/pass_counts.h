// What the log pass saw: lines by kind, the message lines the dispatcher
// took per template, sessions and transfers. Counted for the JSON report and
// the hints; no text report shows them.
#ifndef KORVATH_STATS_PASS_COUNTS_H_
#define KORVATH_STATS_PASS_COUNTS_H_

#include <cstdint>

#include "templates/template_table.h"

// The message templates, TplSessionOk to TplTraffic: one count each.
constexpr int kMessageKindCount = TplTraffic + 1;

struct PassCountsRecord {
  uint64_t lines;        // every line (piece) read
  uint64_t timedLines;   // lines with hh:mm:ss at their start
  uint64_t dateLines;    // date lines that gave a real date
  uint64_t recognised[kMessageKindCount];  // lines taken, by Tpl slot
  uint64_t sessions;     // session ends, completed or aborted
  uint64_t transfers;    // transfers recorded
  uint64_t unlisted;     // of them outside the file-type filter
};
extern PassCountsRecord PassCounts;

// Every count 0.
void ResetPassCounts();

#endif  // KORVATH_STATS_PASS_COUNTS_H_
