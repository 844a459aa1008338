// The confirmation of the marks PlatMarkBlock made with the line filter's
// start tables: which searched texts stand at the marked places of a text.
// Inline, as the block walk asks it of every marked line; the line filter
// fills its tables when it is built.
#ifndef KORVATH_SCAN_MARKED_TEXTS_H_
#define KORVATH_SCAN_MARKED_TEXTS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/text.h"

// Bit i stands for the i-th text of the line filter's build. A build keeps
// at most kLineFilterTextsMax texts.
using FoundTexts = uint32_t;
constexpr size_t kLineFilterTextsMax = 32;

// Start bytes of a mark: three cost fewer vector instructions a byte than
// four, and in the logs measured mark the same places.
constexpr size_t kMarkStartBytes = 3;
constexpr size_t kMarkHashBits = 8;
constexpr size_t kMarkHashSize = size_t{1} << kMarkHashBits;
// The start of a bucket without a needle: no bytes give it.
constexpr uint32_t kMarkNoStart = ~uint32_t{0};

// A needle whose start bytes are start, as the test of a mark takes it:
// its first and last bytes as words, compared before the rest. A later
// needle of the same start is another bucket, of MarkedTextTables::later.
struct MarkBucket {
  uint32_t start;       // first in the lowest byte
  uint8_t startOffset;  // of the start bytes in the needle
  uint8_t length;
  uint8_t later;  // 1 + the index in MarkedTextTables::later, 0 for none
  FoundTexts bit;  // its text's, and those of the texts equal to it
  uint64_t head;   // the needle's first eight bytes, or first four if shorter
  uint64_t tail;   // its last eight, or last four
  const unsigned char* text;
};

struct MarkedTextTables {
  size_t windowLength = 0;  // the length of the shortest needle
  // windowLength with kMarkStartBytes start bytes, else more than any
  // text: one test sends the texts too short for a needle and the builds
  // of fewer start bytes out of line.
  size_t quickWindow = ~size_t{0};
  // The least length of a needle from its start bytes on: a mark later
  // than this before a text's end begins none.
  size_t markReach = 0;
  size_t bytes = 0;  // start bytes, as in the start tables
  // The bits of the needles that hold a longer searched text, left out of
  // the needles and searched for where they are found.
  FoundTexts longerCoverBits = 0;
  // The buckets by the hash of their start bytes, one start a bucket.
  uint32_t multiplier = 0;
  MarkBucket buckets[kMarkHashSize];
  MarkBucket later[kLineFilterTextsMax];
};
extern MarkedTextTables MarkTables;

// ConfirmMarkedTextsFrom where the text is shorter than quickWindow, for
// a build of fewer start bytes than kMarkStartBytes or a text too short
// for a needle; and the longer texts that found's needles hold: out of
// line, as few builds and texts need them.
FoundTexts ConfirmMarkedTextsOfFewBytes(std::string_view text, size_t offset,
                                        const uint64_t* starts, size_t mark);
FoundTexts AddLongerCoveredTexts(std::string_view text, FoundTexts found);

namespace marked_texts {

// The kMarkStartBytes bytes at s, first in the lowest, of four in the text.
inline uint32_t StartBytesAt(const unsigned char* s) {
  uint32_t group;
  std::memcpy(&group, s, 4);
  if constexpr (std::endian::native == std::endian::big) {
    group = __builtin_bswap32(group);
  }
  return group & ((uint32_t{1} << (8 * kMarkStartBytes)) - 1);
}

inline size_t StartHash(uint32_t start, uint32_t multiplier) {
  return (start * multiplier) >> (32 - kMarkHashBits);
}

// The bit of the needle of bucket if it stands with its start bytes at p,
// a marked place of a text [textStart, textEnd) of the block; 0 if not.
inline FoundTexts NeedleAt(const unsigned char* p,
                           const unsigned char* textStart,
                           const unsigned char* textEnd,
                           const MarkBucket& bucket) {
  const size_t length = bucket.length;
  if (static_cast<size_t>(p - textStart) < bucket.startOffset) return 0;
  const unsigned char* q = p - bucket.startOffset;
  if (static_cast<size_t>(textEnd - q) < length) return 0;
  // Its first and last words decide nearly every place that holds none.
  if (length >= 8) {
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, q, 8);
    std::memcpy(&tail, q + length - 8, 8);
    if (((head ^ bucket.head) | (tail ^ bucket.tail)) != 0) return 0;
    for (size_t at = 8; at + 8 < length; at += 8) {
      std::memcpy(&head, q + at, 8);
      std::memcpy(&tail, bucket.text + at, 8);
      if (head != tail) return 0;
    }
    return bucket.bit;
  }
  if (length >= 4) {
    uint32_t head;
    uint32_t tail;
    std::memcpy(&head, q, 4);
    std::memcpy(&tail, q + length - 4, 4);
    return ((head ^ static_cast<uint32_t>(bucket.head)) |
            (tail ^ static_cast<uint32_t>(bucket.tail))) == 0
               ? bucket.bit
               : 0;
  }
  return BytesEqual(q, bucket.text, length) ? bucket.bit : 0;
}

// The bits of the needles whose start bytes, first, stand at p, as
// NeedleAt takes it.
inline FoundTexts NeedlesAt(const unsigned char* p,
                            const unsigned char* textStart,
                            const unsigned char* textEnd, uint32_t first) {
  const MarkBucket* bucket =
      &MarkTables.buckets[StartHash(first, MarkTables.multiplier)];
  if (bucket->start != first) return 0;
  FoundTexts found = 0;
  for (;;) {
    found |= NeedleAt(p, textStart, textEnd, *bucket);
    if (bucket->later == 0) return found;
    bucket = &MarkTables.later[bucket->later - 1];
  }
}

// The needles of the marked places from mark on of a text of the block s,
// [offset, end), whose bytes are taken by startBytes.
template <typename StartBytes>
inline FoundTexts NeedlesFromMark(const unsigned char* s, size_t offset,
                                  size_t end, const uint64_t* starts,
                                  size_t mark, StartBytes startBytes) {
  // A needle's start bytes stand only at the places from which the rest of
  // the needle fits: [offset, last] in the block, s being where the block
  // would begin. Each mark is found from the one before: the bits of its
  // word after it.
  const size_t last = end - MarkTables.markReach;
  FoundTexts found = 0;
  for (size_t at = mark; at <= last;) {
    found |= NeedlesAt(s + at, s + offset, s + end, startBytes(s + at));
    // at + 1 is at most last + 1, a place of the block.
    ++at;
    uint64_t bits = starts[at / 64] >> (at % 64);
    while (bits == 0) {
      at = (at | 63) + 1;
      if (at > last) return found;
      bits = starts[at / 64];
    }
    at += static_cast<size_t>(std::countr_zero(bits));
  }
  return found;
}

}  // namespace marked_texts

// FindLineTexts of text, a part of a block whose starts PlatMarkBlock marked
// with LineFilterStartTables, offset where text begins in the block, and
// mark, in the text or past it, its first marked place. Only the marked
// places are compared with the texts; a text without one holds none.
inline FoundTexts ConfirmMarkedTextsFrom(std::string_view text, size_t offset,
                                         const uint64_t* starts, size_t mark) {
  const size_t n = text.size();
  if (n < MarkTables.quickWindow) [[unlikely]] {
    return ConfirmMarkedTextsOfFewBytes(text, offset, starts, mark);
  }
  const auto* s = reinterpret_cast<const unsigned char*>(text.data()) - offset;
  // With kMarkStartBytes start bytes every needle is longer from them on,
  // so four bytes from a mark lie in the text.
  const FoundTexts found = marked_texts::NeedlesFromMark(
      s, offset, offset + n, starts, mark, marked_texts::StartBytesAt);
  // The bits of the buckets hold the texts equal to their needles: only
  // the longer covered texts are left to search.
  if ((found & MarkTables.longerCoverBits) == 0) return found;
  return AddLongerCoveredTexts(text, found);
}

#endif  // KORVATH_SCAN_MARKED_TEXTS_H_
