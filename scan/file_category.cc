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

}  // namespace

FileCategory CategoryOfFile(char (&name)[kFileNameMax]) {
  static_assert(kFileNameMax == 2 * sizeof(uint64_t));
  if constexpr (std::endian::native != std::endian::little) {
    UpperCaseInPlace(name);
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr || std::strlen(dot) != 4) return 'F';
    return CategoryOfExtension(dot + 1);
  }
  // The sixteen bytes as two words, the first byte lowest: the terminator,
  // the letters a to z before it and the first dot are found eight bytes a
  // step (the lowest flag of each search is exact).
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  uint64_t words[2];
  std::memcpy(words, name, sizeof words);
  auto firstByte = [&](uint64_t pattern) {
    for (size_t w = 0; w < 2; ++w) {
      uint64_t x = words[w] ^ pattern;
      uint64_t zero = (x - kOnes) & ~x & kHighs;
      if (zero != 0) return w * 8 + static_cast<size_t>(std::countr_zero(zero)) / 8;
    }
    return kFileNameMax;
  };
  const size_t end = firstByte(0);
  for (size_t w = 0; w < 2; ++w) {
    uint64_t x = words[w];
    uint64_t low7 = x & ~kHighs;
    uint64_t lower = (low7 + kOnes * (0x80 - 'a')) &
                     ~(low7 + kOnes * (0x80 - 'z' - 1)) & ~x & kHighs;
    // Only the bytes before the terminator are the name's.
    size_t before = end > w * 8 ? end - w * 8 : 0;
    if (before < 8) lower &= (uint64_t{1} << (8 * before)) - 1;
    words[w] = x ^ (lower >> 2);
  }
  std::memcpy(name, words, sizeof words);
  const size_t dot = firstByte(kOnes * '.');
  if (dot >= end || end - dot != 4) return 'F';
  return CategoryOfExtension(name + dot + 1);
}
