// The choice of start bytes and their groups: a mark costs the same for
// any bytes, but one on bytes seldom seen in log text, and in a group of
// few nibbles, falls on fewer places where no text stands.
#include "scan/start_keys.h"

#include <bit>
#include <cstdint>

namespace {

constexpr size_t kGroups = 8;

// How seldom a byte stands in the text of a log line, by its kind: small
// letters, digits and blanks make most of it, capitals less, the other
// signs least.
int Rarity(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
      byte == ' ') {
    return 0;
  }
  return byte >= 'A' && byte <= 'Z' ? 1 : 2;
}

// The nibbles of a group's keys, a bit for each, by byte of the keys.
struct Nibbles {
  uint16_t low[4] = {};
  uint16_t high[4] = {};
};

// How many byte runs the tables of a group let through: every run of a
// low and a high nibble of each byte, whatever key they came from.
int64_t Passed(const Nibbles& n, size_t bytes) {
  int64_t passed = 1;
  for (size_t k = 0; k < bytes; ++k) {
    passed *= int64_t{std::popcount(n.low[k])} * std::popcount(n.high[k]);
  }
  return passed;
}

Nibbles Joined(const Nibbles& a, const Nibbles& b) {
  Nibbles joined;
  for (size_t k = 0; k < 4; ++k) {
    joined.low[k] = a.low[k] | b.low[k];
    joined.high[k] = a.high[k] | b.high[k];
  }
  return joined;
}

}  // namespace

size_t RarestStartOffset(const unsigned char* text, size_t length,
                         size_t bytes) {
  size_t best = 0;
  int bestRarity = -1;
  for (size_t at = 0; at + bytes < length; ++at) {
    int rarity = 0;
    for (size_t k = 0; k < bytes; ++k) rarity += Rarity(text[at + k]);
    if (rarity > bestRarity) {
      best = at;
      bestRarity = rarity;
    }
  }
  return best;
}

void GroupStartKeys(const uint32_t* keys, size_t count, size_t bytes,
                    uint8_t* groupOf) {
  // Each key starts in a set of its own; while there are more sets than
  // groups, the two whose joining lets the fewest new runs through are
  // joined (the first such pair, so that every build is the same).
  Nibbles sets[kStartKeysMax];
  size_t setOf[kStartKeysMax];
  size_t setCount = count;
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k < bytes; ++k) {
      const unsigned byte = (keys[i] >> (8 * k)) & 0xFF;
      sets[i].low[k] = static_cast<uint16_t>(1u << (byte & 15));
      sets[i].high[k] = static_cast<uint16_t>(1u << (byte >> 4));
    }
    setOf[i] = i;
  }
  while (setCount > kGroups) {
    size_t joinA = 0;
    size_t joinB = 1;
    int64_t fewest = INT64_MAX;
    for (size_t a = 0; a < setCount; ++a) {
      for (size_t b = a + 1; b < setCount; ++b) {
        // At most 256 runs a byte for four bytes: no overflow.
        const int64_t added = Passed(Joined(sets[a], sets[b]), bytes) -
                              Passed(sets[a], bytes) - Passed(sets[b], bytes);
        if (added < fewest) {
          fewest = added;
          joinA = a;
          joinB = b;
        }
      }
    }
    sets[joinA] = Joined(sets[joinA], sets[joinB]);
    // The last set takes the place of the one joined.
    --setCount;
    sets[joinB] = sets[setCount];
    for (size_t i = 0; i < count; ++i) {
      if (setOf[i] == joinB) setOf[i] = joinA;
      else if (setOf[i] == setCount) setOf[i] = joinB;
    }
  }
  for (size_t i = 0; i < count; ++i) groupOf[i] = static_cast<uint8_t>(setOf[i]);
}
