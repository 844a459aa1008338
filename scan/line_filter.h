// A quick test, made once per run from the final templates, whether a line
// text can contain any of the texts the dispatcher looks for; most lines of a
// log contain none and need no further look.
#ifndef KORVATH_SCAN_LINE_FILTER_H_
#define KORVATH_SCAN_LINE_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/simd_bytes.h"
#include "scan/block_pieces.h"
#include "scan/marked_texts.h"
#include "templates/template_table.h"

// The texts of the template table that the dispatcher searches lines for,
// in the order of the bits of FoundTexts.
inline constexpr TemplateSlot kFilterSlots[] = {
    PfxAddress,   TplSessionOk, TplSessionAborted, TplSessionKbdAbort,
    PfxSent,      PfxRecv,      PfxZSend,          PfxZRecv,
    PfxRecvDoneA, PfxSendDoneA, PfxRecvDoneB,      PfxSendDoneB,
    PfxTraffic};

// Bit i of FoundTexts (scan/marked_texts.h) stands for the i-th text of
// the build, kFilterSlots[i] after BuildLineFilter.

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

// The filter over a whole block: the tables that mark where the start
// bytes of a text of the build may stand (PlatMarkBlock), a few bytes of
// each text, not always its first; or null when the build has no such
// form (before a build, after a reset, with an empty text or too many
// texts).
const PlatStartTables* LineFilterStartTables();

// FindLineTexts of text, a part of a block whose starts PlatMarkBlock marked
// with LineFilterStartTables: offset is where text begins in the block.
// Only the marked places are compared with the texts; a text without one
// holds none.
FoundTexts ConfirmMarkedTexts(std::string_view text, size_t offset,
                              const uint64_t* starts);
// The same where mark, in the text or past it, is its first marked place,
// the search for it left out, is ConfirmMarkedTextsFrom (marked_texts.h).
// Whether a byte of [from, to) is marked, for from < to.
inline bool AnyMarkIn(const uint64_t* marks, size_t from, size_t to) {
  const size_t first = from / 64;
  const size_t last = (to - 1) / 64;
  const uint64_t lastBits = ~uint64_t{0} >> (63 - (to - 1) % 64);
  uint64_t bits = marks[first] & (~uint64_t{0} << (from % 64));
  if (first == last) return (bits & lastBits) != 0;
  if (bits != 0) return true;
  for (size_t word = first + 1; word < last; ++word) {
    if (marks[word] != 0) return true;
  }
  return (marks[last] & lastBits) != 0;
}
inline FoundTexts FindMarkedTexts(std::string_view text, size_t offset,
                                  const uint64_t* starts) {
  if (text.empty() || !AnyMarkIn(starts, offset, offset + text.size())) {
    return 0;
  }
  return ConfirmMarkedTexts(text, offset, starts);
}

// FindMarkedTexts for the texts of a block taken in the order of their
// offsets: the next marked place is kept from one text to the next, so
// that a text with no mark before its end (most lines) is answered by one
// comparison instead of a look at its words of marks.
class MarkedTextsInOrder {
 public:
  MarkedTextsInOrder(const uint64_t* starts, size_t size)
      : starts_(starts), size_(size), next_(NextMarkedByte(starts, 0, size)) {}

  // The texts of text at offset, which is at or after the offset of the
  // text before. An empty text holds none, whatever its offset says (the
  // text of a short line has no place in the block).
  FoundTexts Find(std::string_view text, size_t offset) {
    if (text.empty()) return 0;
    if (NextFrom(offset) >= offset + text.size()) return 0;
    return ConfirmFrom(text, offset, next_);
  }

  // The texts of text at offset, where mark is its first marked place.
  FoundTexts ConfirmFrom(std::string_view text, size_t offset,
                         size_t mark) const {
    return ConfirmMarkedTextsFrom(text, offset, starts_, mark);
  }

  const uint64_t* starts() const { return starts_; }
  size_t size() const { return size_; }
  // The first marked place at or after the offset of the last text.
  size_t next() const { return next_; }
  // Takes next, found by a walk of the marks of its own, as next(): the
  // first marked place at or after the offset of the last text it took.
  void Skip(size_t next) { next_ = next; }

  // The first marked place at or after offset, which is at or after the
  // offset of the text before; a text at offset that ends at or before it
  // holds none.
  size_t NextFrom(size_t offset) {
    if (next_ < offset) next_ = NextMarkedByte(starts_, offset, size_);
    return next_;
  }

 private:
  const uint64_t* starts_;
  size_t size_;
  size_t next_;  // the first marked place at or after the last offset
};

// Forgets the filter: every text may matter again.
void ResetLineFilter();

#endif  // KORVATH_SCAN_LINE_FILTER_H_
