// A quick test, made once per run from the final templates, whether a line
// text can contain any of the texts the dispatcher looks for; most lines of a
// log contain none and need no further look.
#ifndef KORVATH_SCAN_LINE_FILTER_H_
#define KORVATH_SCAN_LINE_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "templates/template_table.h"

// The texts of the template table that the dispatcher searches lines for,
// in the order of the bits of FoundTexts.
inline constexpr TemplateSlot kFilterSlots[] = {
    PfxAddress,   TplSessionOk, TplSessionAborted, TplSessionKbdAbort,
    PfxSent,      PfxRecv,      PfxZSend,          PfxZRecv,
    PfxRecvDoneA, PfxSendDoneA, PfxRecvDoneB,      PfxSendDoneB,
    PfxTraffic};

// Bit i stands for the i-th text of the build (kFilterSlots[i] after
// BuildLineFilter). A build keeps at most kLineFilterTextsMax texts.
using FoundTexts = uint32_t;
constexpr size_t kLineFilterTextsMax = 32;

// The bit of a slot of kFilterSlots; 0 for any other slot.
constexpr FoundTexts FoundBit(TemplateSlot slot) {
  for (size_t i = 0; i < std::size(kFilterSlots); ++i) {
    if (kFilterSlots[i] == slot) return FoundTexts{1} << i;
  }
  return 0;
}

// Builds the filter from the texts of kFilterSlots. Call it after the
// templates are final (the log pass does, before its first line).
void BuildLineFilter();

// Builds the filter from any set of texts; empty texts are allowed (every
// text contains them).
void BuildLineFilterFrom(const std::string_view* texts, size_t count);

// Which texts of the build text contains, as a plain byte-wise substring
// search finds them: one bit for each. Before the first build, after a
// reset, and after a build of more than kLineFilterTextsMax texts, every bit
// is set.
FoundTexts FindLineTexts(std::string_view text);

// Forgets the filter: every text may matter again.
void ResetLineFilter();

#endif  // KORVATH_SCAN_LINE_FILTER_H_
