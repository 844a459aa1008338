// The line filter: the line text is sampled at fixed steps, and only where
// the group of bytes at a sample occurs in one of the searched texts is that
// text compared in full. Built once from the texts the dispatcher looks for,
// so the answer is exactly that of a plain substring search.
#include "scan/line_filter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/text.h"
#include "scan/start_keys.h"

MarkedTextTables MarkTables;

namespace {

constexpr size_t kNeedleMax = kLineFilterTextsMax;
constexpr size_t kNeedleTextMax = kTemplateTextMax;
// Bytes of a sampled group: four make one load and few chance hits in
// ordinary text, at one sample more per line than three.
constexpr size_t kGroupMax = 4;
constexpr size_t kHashBits = 12;
constexpr size_t kHashSize = size_t{1} << kHashBits;
constexpr size_t kPlaceMax = kNeedleMax * kNeedleTextMax;
// The start hash is searched for at build time to put each distinct start
// in a bucket of its own, so that a mark looks at one bucket and compares
// one start: with 256 buckets for at most 32 starts a multiplier without a
// collision is found within a few tries.
constexpr uint32_t kStartMultiplierTries = 1u << 16;
static_assert(kMarkStartBytes <= kPlatStartBytesMax);

static_assert(std::size(kFilterSlots) <= kNeedleMax);
static_assert(sizeof(FoundTexts) * 8 >= kNeedleMax);
static_assert(kNeedleMax <= kStartKeysMax);  // the distinct keys of the needles

struct Needle {
  unsigned char text[kNeedleTextMax];
  size_t length;
  FoundTexts bit;  // of the text it was taken from
  uint32_t start;  // its bytes of the start tables, first in the lowest
  size_t startOffset;  // where they stand in text
};

// A text left out of the needles because it holds one (cover): it can
// stand in a line only where its cover does.
struct CoveredText {
  size_t text;  // index into texts
  FoundTexts coverBit;
  bool sameText;  // equal to its cover, so found exactly where it is
};

// A group of bytes that ends at `offset` in the window of a text.
struct Place {
  uint32_t group;   // the bytes, first in the lowest byte
  uint8_t needle;   // index into needles
  uint8_t offset;   // of the group's last byte in the text
  uint16_t next;    // next place of the same hash, 0 at the end
};

// The window of a text is its first windowLength bytes, the length of the
// shortest text. Any place where a text occurs in a line puts its window
// over windowLength - groupSize + 1 consecutive group ends, so sampling
// every step-th group end never misses one.
struct LineFilterState {
  bool everyLine = true;   // an empty text was given, or no build yet
  size_t textCount = 0;    // of the build, when at most kNeedleMax
  std::string texts[kNeedleMax];  // kept for the search of every line
  size_t coveredCount = 0;
  CoveredText covered[kNeedleMax];
  // The same, made for the search: the bits of the covered texts equal to
  // each kept text, by the index of its bit, and which kept texts cover
  // any text at all.
  FoundTexts sameTexts[kNeedleMax];
  FoundTexts coverBits = 0;
  FoundTexts longerCoverBits = 0;  // of covers with a longer text left out
  size_t windowLength = 0;
  size_t groupSize = 0;    // 1 .. kGroupMax, at most windowLength
  size_t step = 0;         // windowLength - groupSize + 1
  size_t needleCount = 0;
  Needle needles[kNeedleMax];
  uint16_t firstPlace[kHashSize];  // by hash of a group: 1 + place, or 0
  size_t placeCount = 0;
  Place places[kPlaceMax + 1];     // places[0] is not used
  PlatStartTables startTables;     // of the needles' start bytes
};
LineFilterState Filter;
static_assert(kNeedleTextMax <= 255 && kNeedleMax < 255);

// The size bytes that end at s[end]: four as one load in the machine's
// byte order, fewer with the first in the lowest byte.
inline uint32_t GroupEndingAt(const unsigned char* s, size_t end, size_t size) {
  uint32_t group = 0;
  if (size == 4) {
    std::memcpy(&group, s + end - 3, 4);
    return group;
  }
  for (size_t i = 0; i < size; ++i) {
    group |= static_cast<uint32_t>(s[end + 1 - size + i]) << (8 * i);
  }
  return group;
}

inline size_t GroupHash(uint32_t group) {
  return (group * 2654435761u) >> (32 - kHashBits);
}

// The bits of every needle that stands in s where a place of this group
// puts it, beside those already found.
FoundTexts ConfirmAll(const unsigned char* s, size_t n, size_t end,
                      uint32_t group, uint16_t place, FoundTexts found) {
  for (; place != 0; place = Filter.places[place].next) {
    const Place& p = Filter.places[place];
    if (p.group != group || p.offset > end) continue;
    const Needle& needle = Filter.needles[p.needle];
    if ((found & needle.bit) != 0) continue;
    size_t start = end - p.offset;
    if (needle.length <= n - start &&
        std::memcmp(s + start, needle.text, needle.length) == 0)
      found |= needle.bit;
  }
  return found;
}

// Every sampled group end of the line, so every needle is found.
template <size_t kGroup>
FoundTexts SampleAll(const unsigned char* s, size_t n) {
  const size_t step = Filter.step;
  FoundTexts found = 0;
  for (size_t end = kGroup - 1; end < n; end += step) {
    uint32_t group = GroupEndingAt(s, end, kGroup);
    uint16_t place = Filter.firstPlace[GroupHash(group)];
    if (place != 0) found = ConfirmAll(s, n, end, group, place, found);
  }
  return found;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Drops duplicates and texts that contain another text: a line holding the
// longer one holds the shorter one, so the answer stays the same.
size_t KeepIndependentTexts(const std::string_view* texts, size_t count,
                            size_t* kept) {
  size_t keptCount = 0;
  for (size_t i = 0; i < count; ++i) {
    bool covered = false;
    for (size_t j = 0; j < count && !covered; ++j) {
      if (j == i || !Contains(texts[i], texts[j])) continue;
      // Of two equal texts the first stays.
      covered = texts[j].size() < texts[i].size() || j < i;
    }
    if (!covered) kept[keptCount++] = i;
  }
  return keptCount;
}

// Notes for each text left out a kept text it holds: one exists, as the
// texts that hold each other end in a kept one.
void NoteCoveredTexts(const std::string_view* texts, size_t count,
                      const size_t* kept, size_t keptCount) {
  size_t k = 0;
  for (size_t i = 0; i < count; ++i) {
    if (k < keptCount && kept[k] == i) {
      ++k;
      continue;
    }
    for (size_t j = 0; j < keptCount; ++j) {
      if (!Contains(texts[i], texts[kept[j]])) continue;
      Filter.covered[Filter.coveredCount++] = {
          i, FoundTexts{1} << kept[j],
          texts[i].size() == texts[kept[j]].size()};
      break;
    }
  }
}

// The bits of texts that a line holds, by plain search: for a build with
// an empty text, where sampling has no window.
FoundTexts SearchEveryText(std::string_view text) {
  FoundTexts found = 0;
  for (size_t i = 0; i < Filter.textCount; ++i) {
    if (Contains(text, Filter.texts[i])) found |= FoundTexts{1} << i;
  }
  return found;
}

// The bits of the texts left out as covered that text holds, beside found,
// the bits of the needles it holds, where found holds a cover: kept out of
// line so that the callers' common case, no cover found, stays short.
[[gnu::noinline]] FoundTexts AddTextsOfCovers(std::string_view text,
                                              FoundTexts found) {
  const FoundTexts needles = found;
  for (FoundTexts bits = found & Filter.coverBits; bits != 0;
       bits &= bits - 1) {
    found |= Filter.sameTexts[std::countr_zero(bits)];
  }
  if ((needles & Filter.longerCoverBits) == 0) return found;
  for (size_t i = 0; i < Filter.coveredCount; ++i) {
    const CoveredText& c = Filter.covered[i];
    if (c.sameText || (needles & c.coverBit) == 0) continue;
    if (Contains(text, Filter.texts[c.text])) found |= FoundTexts{1} << c.text;
  }
  return found;
}

// The bits of the texts left out as covered that text holds, beside found,
// the bits of the needles it holds.
inline FoundTexts AddCoveredTexts(std::string_view text, FoundTexts found) {
  if ((found & Filter.coverBits) == 0) return found;
  return AddTextsOfCovers(text, found);
}

// The tables of AddCoveredTexts, from the covered texts noted.
void IndexCoveredTexts() {
  for (size_t i = 0; i < Filter.coveredCount; ++i) {
    const CoveredText& c = Filter.covered[i];
    Filter.coverBits |= c.coverBit;
    if (c.sameText) {
      Filter.sameTexts[std::countr_zero(c.coverBit)] |= FoundTexts{1} << c.text;
    } else {
      Filter.longerCoverBits |= c.coverBit;
    }
  }
}

// A multiplier for the start hash that gives each distinct start of the
// needles a bucket of its own, tried in a fixed order so that every run
// builds the same filter; 0 if none of the tries does.
uint32_t FindStartMultiplier() {
  for (uint32_t k = 0; k < kStartMultiplierTries; ++k) {
    MarkTables.multiplier = 2654435761u + 2 * k;  // odd, as all are
    uint32_t taken[kMarkHashSize / 32] = {};
    uint32_t startOf[kMarkHashSize];
    bool distinct = true;
    for (size_t i = 0; i < Filter.needleCount && distinct; ++i) {
      const uint32_t start = Filter.needles[i].start;
      const size_t hash = marked_texts::StartHash(start, MarkTables.multiplier);
      const uint32_t bit = uint32_t{1} << (hash % 32);
      if ((taken[hash / 32] & bit) == 0) {
        taken[hash / 32] |= bit;
        startOf[hash] = start;
      } else {
        distinct = startOf[hash] == start;
      }
    }
    if (distinct) return MarkTables.multiplier;
  }
  return 0;
}

// The bucket of needle i, its start given, for the test of a mark: its bit
// with those of the covered texts equal to it, found where it is.
MarkBucket MarkedNeedle(size_t i) {
  const Needle& needle = Filter.needles[i];
  MarkBucket marked{needle.start,
                    static_cast<uint8_t>(needle.startOffset),
                    static_cast<uint8_t>(needle.length),
                    0,
                    needle.bit | Filter.sameTexts[std::countr_zero(needle.bit)],
                    0,
                    0,
                    needle.text};
  const size_t word = needle.length >= 8 ? 8 : 4;
  if (needle.length >= word) {
    std::memcpy(&marked.head, needle.text, word);
    std::memcpy(&marked.tail, needle.text + needle.length - word, word);
  }
  return marked;
}

// The start tables of the needles: the bytes of each at its
// RarestStartOffset, in the group GroupStartKeys gives the distinct ones.
// They are fewer than the shortest needle has (and at most
// kMarkStartBytes), so that none holds a needle's last byte: the CR of a
// CR LF at a text's end becomes "\n" after the marks are made, and no
// start bytes can then stand on that byte. Without a start hash free of collisions the tables
// stay empty, and the block walk takes the sampling of FindLineTexts
// instead.
void BuildStartTables() {
  PlatStartTables& tables = Filter.startTables;
  tables = PlatStartTables{};
  MarkTables = MarkedTextTables{};
  for (MarkBucket& bucket : MarkTables.buckets) bucket.start = kMarkNoStart;
  const size_t bytes = Filter.windowLength - 1 < kMarkStartBytes
                           ? Filter.windowLength - 1
                           : kMarkStartBytes;
  uint32_t keys[kNeedleMax];
  size_t keyOf[kNeedleMax];
  size_t keyCount = 0;
  MarkTables.markReach = kNeedleTextMax;
  for (size_t i = 0; i < Filter.needleCount; ++i) {
    Needle& needle = Filter.needles[i];
    needle.startOffset = RarestStartOffset(needle.text, needle.length, bytes);
    needle.start = GroupEndingAt(needle.text + needle.startOffset, bytes - 1,
                                 bytes);
    if (needle.length - needle.startOffset < MarkTables.markReach) {
      MarkTables.markReach = needle.length - needle.startOffset;
    }
    size_t key = 0;
    while (key < keyCount && keys[key] != needle.start) ++key;
    if (key == keyCount) keys[keyCount++] = needle.start;
    keyOf[i] = key;
  }
  if (FindStartMultiplier() == 0) return;
  uint8_t groupOf[kNeedleMax];
  GroupStartKeys(keys, keyCount, bytes, groupOf);
  tables.bytes = bytes;
  MarkTables.bytes = bytes;
  MarkTables.windowLength = Filter.windowLength;
  if (bytes == kMarkStartBytes) MarkTables.quickWindow = Filter.windowLength;
  MarkTables.longerCoverBits = Filter.longerCoverBits;
  bool ascii = true;
  for (size_t i = 0; i < Filter.needleCount; ++i) {
    const Needle& needle = Filter.needles[i];
    // A later needle of a start takes the bucket, the one there before
    // goes to MarkTables.later after it.
    MarkBucket& bucket = MarkTables.buckets[marked_texts::StartHash(
        needle.start, MarkTables.multiplier)];
    MarkBucket marked = MarkedNeedle(i);
    if (bucket.start == needle.start) {
      MarkTables.later[i] = bucket;
      marked.later = static_cast<uint8_t>(i + 1);
    }
    bucket = marked;
    auto group = static_cast<uint8_t>(1u << groupOf[keyOf[i]]);
    for (size_t k = 0; k < bytes; ++k) {
      unsigned char byte = needle.text[needle.startOffset + k];
      tables.low[k][byte & 15] |= group;
      tables.high[k][byte >> 4] |= group;
      ascii = ascii && byte < 0x80;
    }
  }
  // Where no start byte is 0x80 or more, the first one is taken by its
  // low nibble alone (but for the bytes of 0x80 and more): the marks then
  // cost fewer instructions, and the later bytes still tell nearly every
  // place apart.
  if (ascii) {
    for (size_t nibble = 0; nibble < 8; ++nibble) tables.high[0][nibble] = 0xFF;
  }
}

void AddPlace(uint32_t group, size_t needle, size_t offset) {
  size_t hash = GroupHash(group);
  Place& p = Filter.places[++Filter.placeCount];
  p.group = group;
  p.needle = static_cast<uint8_t>(needle);
  p.offset = static_cast<uint8_t>(offset);
  p.next = Filter.firstPlace[hash];
  Filter.firstPlace[hash] = static_cast<uint16_t>(Filter.placeCount);
}

}  // namespace

void BuildLineFilter() {
  std::string_view texts[std::size(kFilterSlots)];
  for (size_t i = 0; i < std::size(kFilterSlots); ++i) {
    texts[i] = TemplateText(kFilterSlots[i]);
  }
  BuildLineFilterFrom(texts, std::size(kFilterSlots));
}

void BuildLineFilterFrom(const std::string_view* texts, size_t count) {
  ResetLineFilter();
  // More texts than bits leave the filter letting every line through with
  // every bit: slower, never wrong.
  if (count == 0 || count > kNeedleMax) return;
  Filter.textCount = count;
  for (size_t i = 0; i < count; ++i) Filter.texts[i].assign(texts[i]);
  size_t kept[kNeedleMax];
  size_t keptCount = KeepIndependentTexts(texts, count, kept);
  // An empty text or one longer than a template slot leaves every line to
  // the plain search of SearchEveryText.
  size_t window = kNeedleTextMax;
  for (size_t i = 0; i < keptCount; ++i) {
    std::string_view text = texts[kept[i]];
    if (text.empty() || text.size() > kNeedleTextMax) return;
    if (text.size() < window) window = text.size();
  }
  for (size_t i = 0; i < keptCount; ++i) {
    std::string_view text = texts[kept[i]];
    Needle& needle = Filter.needles[i];
    std::memcpy(needle.text, text.data(), text.size());
    needle.length = text.size();
    needle.bit = FoundTexts{1} << kept[i];
  }
  NoteCoveredTexts(texts, count, kept, keptCount);
  IndexCoveredTexts();
  Filter.needleCount = keptCount;
  Filter.windowLength = window;
  Filter.groupSize = window < kGroupMax ? window : kGroupMax;
  Filter.step = window - Filter.groupSize + 1;
  for (size_t i = 0; i < keptCount; ++i) {
    const unsigned char* t = Filter.needles[i].text;
    for (size_t end = Filter.groupSize - 1; end < window; ++end) {
      AddPlace(GroupEndingAt(t, end, Filter.groupSize), i, end);
    }
  }
  if (window > 1) BuildStartTables();
  Filter.everyLine = false;
}

FoundTexts FindLineTexts(std::string_view text) {
  if (Filter.everyLine) {
    return Filter.textCount == 0 ? ~FoundTexts{0} : SearchEveryText(text);
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  if (n < Filter.windowLength) return 0;
  FoundTexts found;
  switch (Filter.groupSize) {
    case 1:
      found = SampleAll<1>(s, n);
      break;
    case 2:
      found = SampleAll<2>(s, n);
      break;
    case 3:
      found = SampleAll<3>(s, n);
      break;
    default:
      found = SampleAll<4>(s, n);
      break;
  }
  return AddCoveredTexts(text, found);
}

const PlatStartTables* LineFilterStartTables() {
  return Filter.everyLine || Filter.startTables.bytes == 0
             ? nullptr
             : &Filter.startTables;
}

FoundTexts ConfirmMarkedTexts(std::string_view text, size_t offset,
                              const uint64_t* starts) {
  if (text.size() < Filter.windowLength) return 0;
  return ConfirmMarkedTextsFrom(
      text, offset, starts, NextMarkedByte(starts, offset, offset + text.size()));
}

FoundTexts ConfirmMarkedTextsOfFewBytes(std::string_view text, size_t offset,
                                        const uint64_t* starts, size_t mark) {
  const size_t bytes = MarkTables.bytes;
  // Before a build with start tables bytes is 0.
  if (bytes == 0 || text.size() < MarkTables.windowLength) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data()) - offset;
  const FoundTexts found = marked_texts::NeedlesFromMark(
      s, offset, offset + text.size(), starts, mark,
      [bytes](const unsigned char* p) {
        return GroupEndingAt(p, bytes - 1, bytes);
      });
  if ((found & MarkTables.longerCoverBits) == 0) return found;
  return AddLongerCoveredTexts(text, found);
}

FoundTexts AddLongerCoveredTexts(std::string_view text, FoundTexts found) {
  return AddTextsOfCovers(text, found);
}

void ResetLineFilter() {
  Filter.everyLine = true;
  Filter.textCount = 0;
  Filter.coveredCount = 0;
  std::memset(Filter.sameTexts, 0, sizeof Filter.sameTexts);
  Filter.coverBits = 0;
  Filter.longerCoverBits = 0;
  Filter.windowLength = 0;
  Filter.groupSize = 0;
  Filter.step = 0;
  Filter.needleCount = 0;
  Filter.placeCount = 0;
  std::memset(Filter.firstPlace, 0, sizeof Filter.firstPlace);
  Filter.startTables = PlatStartTables{};
  MarkTables = MarkedTextTables{};
}
