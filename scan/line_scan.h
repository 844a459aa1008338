// The scan of a recognised line with its template: the fields of an address,
// traffic, transfer, batch start or completion line. A scan reads only the
// line and the template table, so the log pass runs it ahead of the
// dispatcher, on any thread, and the dispatcher takes its result.
#ifndef KORVATH_SCAN_LINE_SCAN_H_
#define KORVATH_SCAN_LINE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/capacities.h"
#include "scan/line_filter.h"
#include "stats/addr_stats.h"
#include "stats/traffic.h"
#include "templates/template_table.h"

// What a line has, by the template it is scanned with.
enum class LineShape {
  kAddress,        // "%s": the address
  kTraffic,        // "%ld %ld %s": two byte counts, the on-line text
  kPlainTransfer,  // "%s %ld %d": file name, size, CPS
  kBatchStart,     // "%d %s %ld": number, path (kept: its file name), size
  kBatchDone,      // "%d": CPS
  kNone,           // a session end: nothing to scan
};
LineShape ShapeOfSlot(TemplateSlot slot);

// The file of a plain transfer or batch start.
struct ScannedFile {
  int64_t size = 0;                   // transfer or batch start size
  char upperName[kFileNameMax] = {};  // its file name upper-cased
};

// The fields of one scan, in one cache line: the workers write one for
// each recognised line they scan ahead and the pass reads it on another
// thread, so a scan holds only what the dispatcher takes from its shape.
// Fields the scan doesn't reach keep the values a new one has: slot
// kTemplateSlotCount, every other byte zero (file too); count tells which
// text was reached (text is the first field of an address or plain
// transfer, the second of a batch start, the third of traffic).
struct alignas(64) ScannedLine {
  // The whole line cleared in a few wide stores, not a store for each
  // field: the block analysis makes one for each recognised line.
  ScannedLine() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    slot = kTemplateSlotCount;
  }

  TemplateSlot slot;  // the template of the scan
  int32_t cps;        // transfer or completion CPS
  int8_t count;       // fields stored
  // A plain transfer: the category of its name (upper-cased in text); a
  // batch start: the category of its file name (text keeps its case). 0
  // for any other line, and when the scan doesn't reach the name.
  FileCategory category;
  // The address (cut to kAddressMax - 1), the file name (kFileNameMax - 1,
  // of a batch start the last component of its path) or the on-line text
  // (kOnlineTextMax - 1).
  char text[kAddressMax];
  // By the shape of the line (the others are not set):
  union {
    ScannedFile file;         // a plain transfer or batch start
    AddressText addressText;  // an address reached: AddressTextOf its text
    int64_t onlineSeconds;    // traffic: ClockSeconds of the on-line text
  };
};
static_assert(sizeof(ScannedLine) == 64);

// Scans text with format as a line of the given shape.
ScannedLine ScanLineAs(std::string_view text, const char* format,
                       LineShape shape);
// The same into *line, which holds a ScannedLine as it is made: the log
// pass scans into the block's own record, so that no copy of it is read
// back from the stores just made.
void ScanLineInto(std::string_view text, const char* format, LineShape shape,
                  ScannedLine* line);

// Takes the length of each full template's literal start
// (ScanLiteralStart) and compiles its programs. The table is read-only from
// the log pass on; a test that changes a slot calls this again.
void PrepareLineScan();

// Scans text (a line from column 10 on) with the template of slot. A text
// that begins with the template's literal start is scanned from its end:
// the result is the same, without comparing those bytes one by one.
ScannedLine ScanRecognisedLine(std::string_view text, TemplateSlot slot);
// The same into *line, a ScannedLine as it is made.
void ScanRecognisedLineInto(std::string_view text, TemplateSlot slot,
                            ScannedLine* line);

namespace line_scan_ahead {

// Each searched text, by its bit, and the template its line is scanned
// with, in the dispatcher's order.
struct AheadEntry {
  FoundTexts bit;
  TemplateSlot slot;
};
inline constexpr AheadEntry kAheadOrder[] = {
    {FoundBit(PfxAddress), TplAddress},     {FoundBit(PfxSent), TplSent},
    {FoundBit(PfxRecv), TplRecv},           {FoundBit(PfxZSend), TplZSend},
    {FoundBit(PfxZRecv), TplZRecv},         {FoundBit(PfxRecvDoneA), TplRecvDoneA},
    {FoundBit(PfxSendDoneA), TplSendDoneA}, {FoundBit(PfxRecvDoneB), TplRecvDoneB},
    {FoundBit(PfxSendDoneB), TplSendDoneB}, {FoundBit(PfxTraffic), TplTraffic},
};

// The order's bits rise, so the first of them a line holds is its lowest:
// one count of trailing zeros finds it, and a table its template.
constexpr bool AheadBitsRise() {
  for (size_t i = 1; i < std::size(kAheadOrder); ++i) {
    if (kAheadOrder[i].bit <= kAheadOrder[i - 1].bit) return false;
  }
  return true;
}
static_assert(AheadBitsRise());

constexpr FoundTexts AheadBits() {
  FoundTexts bits = 0;
  for (const AheadEntry& entry : kAheadOrder) bits |= entry.bit;
  return bits;
}

struct AheadSlots {
  TemplateSlot of[kLineFilterTextsMax] = {};
  constexpr AheadSlots() {
    for (const AheadEntry& entry : kAheadOrder) {
      of[std::countr_zero(entry.bit)] = entry.slot;
    }
  }
};
inline constexpr AheadSlots kAheadSlots;

}  // namespace line_scan_ahead

// The template a line holding these searched texts is scanned with when it
// is scanned ahead: the first of address, plain transfer, batch start,
// completion, traffic in the dispatcher's order. kTemplateSlotCount for a
// line with none (a session end, or no text). Inline: the block analysis
// asks it for each line with texts.
inline TemplateSlot AheadScanSlot(FoundTexts found) {
  const FoundTexts ahead = found & line_scan_ahead::AheadBits();
  if (ahead == 0) return kTemplateSlotCount;
  return line_scan_ahead::kAheadSlots.of[std::countr_zero(ahead)];
}

#endif  // KORVATH_SCAN_LINE_SCAN_H_
