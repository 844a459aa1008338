// The byte searches of text in memory: line ends, NULs, the Ctrl-Z that ends
// DOS text, zero bytes in a word. Portable; the fast paths use what the
// processor gives.
#ifndef KORVATH_PLATFORM_TEXT_SEARCH_H_
#define KORVATH_PLATFORM_TEXT_SEARCH_H_

#include <bit>
#include <cstddef>
#include <cstdint>

// The byte that ends the data of a DOS text file.
constexpr char kPlatCtrlZ = 0x1A;

// The place of the first zero byte among the eight bytes of word, as loaded
// from memory on a little-endian machine; 8 when none is zero.
inline size_t PlatFirstZeroByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  // The lowest flagged byte is the first zero byte: a borrow only flags
  // bytes above a zero one.
  uint64_t zeros = (word - kOnes) & ~word & kHighBits;
  return static_cast<size_t>(std::countr_zero(zeros)) / 8;  // 64 / 8 for 0
}

// The first "\n" of data[0, size), or null.
const char* PlatFindLineEnd(const char* data, size_t size);
// The last "\n" of data[0, size), or null.
const char* PlatFindLastLineEnd(const char* data, size_t size);
// The place of the first NUL of data[from, size), or size when it holds
// none.
size_t PlatFindNul(const char* data, size_t from, size_t size);
// The number of bytes of data[0, size) before its first Ctrl-Z: size when
// it holds none.
size_t PlatTextBeforeCtrlZ(const char* data, size_t size);

#endif  // KORVATH_PLATFORM_TEXT_SEARCH_H_
