// The line filter: the line text is sampled at fixed steps, and only where
// the group of bytes at a sample occurs in one of the searched texts is that
// text compared in full. Built once from the texts the dispatcher looks for,
// so the answer is exactly that of a plain substring search.
#include "scan/line_filter.h"

#include <cstdint>
#include <cstring>

#include "templates/template_table.h"

namespace {

constexpr size_t kNeedleMax = 32;
constexpr size_t kNeedleTextMax = kTemplateTextMax;
constexpr size_t kGroupMax = 3;          // bytes of a sampled group
constexpr size_t kHashBits = 12;
constexpr size_t kHashSize = size_t{1} << kHashBits;
constexpr size_t kPlaceMax = kNeedleMax * kNeedleTextMax;

// The texts of the table that the dispatcher searches lines for.
constexpr TemplateSlot kSearchedSlots[] = {
    PfxAddress,    TplSessionOk, TplSessionAborted, TplSessionKbdAbort,
    PfxSent,       PfxRecv,      PfxZSend,          PfxZRecv,
    PfxRecvDoneA,  PfxSendDoneA, PfxRecvDoneB,      PfxSendDoneB,
    PfxTraffic};
static_assert(std::size(kSearchedSlots) <= kNeedleMax);

struct Needle {
  unsigned char text[kNeedleTextMax];
  size_t length;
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
  size_t windowLength = 0;
  size_t groupSize = 0;    // 1 .. kGroupMax, at most windowLength
  size_t step = 0;         // windowLength - groupSize + 1
  size_t needleCount = 0;
  Needle needles[kNeedleMax];
  uint16_t firstPlace[kHashSize];  // by hash of a group: 1 + place, or 0
  size_t placeCount = 0;
  Place places[kPlaceMax + 1];     // places[0] is not used
};
LineFilterState Filter;

// The size bytes that end at s[end], the first in the lowest byte.
inline uint32_t GroupEndingAt(const unsigned char* s, size_t end, size_t size) {
  uint32_t group = 0;
  for (size_t i = 0; i < size; ++i) {
    group |= static_cast<uint32_t>(s[end + 1 - size + i]) << (8 * i);
  }
  return group;
}

inline size_t GroupHash(uint32_t group) {
  return (group * 2654435761u) >> (32 - kHashBits);
}

// Whether one of the texts with a place of this group stands in s where
// that place would put it.
bool ConfirmAt(const unsigned char* s, size_t n, size_t end, uint32_t group,
               uint16_t place) {
  for (; place != 0; place = Filter.places[place].next) {
    const Place& p = Filter.places[place];
    if (p.group != group || p.offset > end) continue;
    size_t start = end - p.offset;
    const Needle& needle = Filter.needles[p.needle];
    if (needle.length <= n - start &&
        std::memcmp(s + start, needle.text, needle.length) == 0)
      return true;
  }
  return false;
}

template <size_t kGroup>
bool SampleLine(const unsigned char* s, size_t n) {
  const size_t step = Filter.step;
  for (size_t end = kGroup - 1; end < n; end += step) {
    uint32_t group = GroupEndingAt(s, end, kGroup);
    uint16_t place = Filter.firstPlace[GroupHash(group)];
    if (place != 0 && ConfirmAt(s, n, end, group, place)) return true;
  }
  return false;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Drops duplicates and texts that contain another text: a line holding the
// longer one holds the shorter one, so the answer stays the same.
size_t KeepIndependentTexts(const std::string_view* texts, size_t count,
                            std::string_view* kept) {
  size_t keptCount = 0;
  for (size_t i = 0; i < count; ++i) {
    bool covered = false;
    for (size_t j = 0; j < count && !covered; ++j) {
      if (j == i || !Contains(texts[i], texts[j])) continue;
      // Of two equal texts the first stays.
      covered = texts[j].size() < texts[i].size() || j < i;
    }
    if (!covered) kept[keptCount++] = texts[i];
  }
  return keptCount;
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
  std::string_view texts[std::size(kSearchedSlots)];
  for (size_t i = 0; i < std::size(kSearchedSlots); ++i) {
    texts[i] = TemplateText(kSearchedSlots[i]);
  }
  BuildLineFilterFrom(texts, std::size(kSearchedSlots));
}

void BuildLineFilterFrom(const std::string_view* texts, size_t count) {
  ResetLineFilter();
  std::string_view kept[kNeedleMax];
  // More texts than places are kept for, or a text longer than a template
  // slot, leave the filter letting every line through: slower, never wrong.
  if (count == 0 || count > kNeedleMax) return;
  size_t keptCount = KeepIndependentTexts(texts, count, kept);
  size_t window = kNeedleTextMax;
  for (size_t i = 0; i < keptCount; ++i) {
    if (kept[i].empty() || kept[i].size() > kNeedleTextMax) return;
    if (kept[i].size() < window) window = kept[i].size();
  }
  for (size_t i = 0; i < keptCount; ++i) {
    Needle& needle = Filter.needles[i];
    std::memcpy(needle.text, kept[i].data(), kept[i].size());
    needle.length = kept[i].size();
  }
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
  Filter.everyLine = false;
}

bool LineMayMatter(std::string_view text) {
  if (Filter.everyLine) return true;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  if (n < Filter.windowLength) return false;
  switch (Filter.groupSize) {
    case 1:
      return SampleLine<1>(s, n);
    case 2:
      return SampleLine<2>(s, n);
    default:
      return SampleLine<3>(s, n);
  }
}

void ResetLineFilter() {
  Filter.everyLine = true;
  Filter.windowLength = 0;
  Filter.groupSize = 0;
  Filter.step = 0;
  Filter.needleCount = 0;
  Filter.placeCount = 0;
  std::memset(Filter.firstPlace, 0, sizeof Filter.firstPlace);
}
