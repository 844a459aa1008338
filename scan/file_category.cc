// The category of a transferred file, by its name.
#include "scan/file_category.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace {

// The extension of exactly three characters after the first dot, compared
// as three bytes (no call of strcmp for each file).
FileCategory CategoryOfExtension(const char* ext) {
  if (std::memcmp(ext, "REQ", 3) == 0) return 'R';
  if (std::memcmp(ext, "TIC", 3) == 0) return 'T';
  if (std::memcmp(ext, "PKT", 3) == 0) return 'N';
  if (ext[1] == 'U' && ext[2] == 'T') return 'N';
  static constexpr char kMailDays[][3] = {"MO", "TU", "WE", "TH",
                                          "FR", "SA", "SU"};
  for (const char* day : kMailDays) {
    if (ext[0] == day[0] && ext[1] == day[1]) return 'A';
  }
  return 'F';
}

// The sixteen bytes as two words, the first byte lowest: the terminator,
// the letters a to z before it and the first dot are found eight bytes a
// step, each search straight through both words.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// The high bit of each zero byte of x, and maybe of a byte above one: the
// lowest flag is exact.
constexpr uint64_t ZeroFlags(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

// The byte of the first flag of two words' flags, kFileNameMax for none.
inline size_t FirstFlagged(uint64_t low, uint64_t high) {
  if (low != 0) return static_cast<size_t>(std::countr_zero(low)) / 8;
  if (high != 0) return 8 + static_cast<size_t>(std::countr_zero(high)) / 8;
  return kFileNameMax;
}

// The mask of the first `bytes` bytes of a word (all of them from 8 on).
inline uint64_t FirstBytes(size_t bytes) {
  return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
}

// x with the letters a to z among the bytes of keep upper-cased.
inline uint64_t UpperCased(uint64_t x, uint64_t keep) {
  uint64_t low7 = x & ~kHighs;
  uint64_t lower = (low7 + kOnes * (0x80 - 'a')) &
                   ~(low7 + kOnes * (0x80 - 'z' - 1)) & ~x & kHighs;
  return x ^ ((lower & keep) >> 2);
}

}  // namespace

FileCategory CategoryOfFile(char (&name)[kFileNameMax]) {
  return CategoryOfFileInto(name, name);
}

FileCategory CategoryOfFileInto(const char* name,
                                char (&upper)[kFileNameMax]) {
  static_assert(kFileNameMax == 2 * sizeof(uint64_t));
  if constexpr (std::endian::native != std::endian::little) {
    std::memmove(upper, name, kFileNameMax);
    UpperCaseInPlace(upper);
    const char* dot = std::strchr(upper, '.');
    if (dot == nullptr || std::strlen(dot) != 4) return 'F';
    return CategoryOfExtension(dot + 1);
  }
  uint64_t words[2];
  std::memcpy(words, name, sizeof words);
  const size_t end = FirstFlagged(ZeroFlags(words[0]), ZeroFlags(words[1]));
  // Only the bytes before the terminator are the name's.
  const uint64_t keepLow = FirstBytes(end);
  const uint64_t keepHigh = FirstBytes(end > 8 ? end - 8 : 0);
  words[0] = UpperCased(words[0], keepLow);
  words[1] = UpperCased(words[1], keepHigh);
  std::memcpy(upper, words, sizeof words);
  // A flag past the terminator is left out; one before it is exact, as no
  // byte below it is a dot.
  const size_t dot = FirstFlagged(ZeroFlags(words[0] ^ (kOnes * '.')) & keepLow,
                                  ZeroFlags(words[1] ^ (kOnes * '.')) & keepHigh);
  if (dot >= end || end - dot != 4) return 'F';
  return CategoryOfExtension(upper + dot + 1);
}
