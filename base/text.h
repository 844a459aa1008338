// The small text helpers every folder uses: copying a text cut to its
// buffer, ASCII upper-casing (the log's texts are bytes of any code
// page; only a..z are changed), and the comparison of short runs of bytes.
#ifndef KORVATH_BASE_TEXT_H_
#define KORVATH_BASE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Copies text into a buffer of capacity bytes, cut to capacity - 1
// characters and terminated. A capacity of 0 writes nothing.
inline void CopyCut(char* to, size_t capacity, std::string_view text) {
  if (capacity == 0) return;
  size_t size = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(to, text.data(), size);
  to[size] = '\0';
}

// The same for a terminated text into an array: the text is read no
// further than the array holds.
template <size_t kCapacity>
inline void CopyCut(char (&to)[kCapacity], const char* from) {
  size_t i = 0;
  for (; i + 1 < kCapacity && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

// '0' to '9', in one comparison.
inline bool IsAsciiDigit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

inline char UpperCaseAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper-cases a terminated text in place.
inline void UpperCaseInPlace(char* text) {
  for (char* c = text; *c != '\0'; ++c) *c = UpperCaseAscii(*c);
}

// Whether the size bytes at a equal those at b: the few bytes of a
// searched text or a template's start, compared where the log pass meets
// them. Eight bytes a step, the last step ending at the last byte; from
// four to seven bytes in two loads of four that overlap; a call to memcmp
// costs more than these short texts.
inline bool BytesEqual(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  if (size >= 8) {
    uint64_t u;
    uint64_t v;
    for (size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&u, x + at, 8);
      std::memcpy(&v, y + at, 8);
      if (u != v) return false;
    }
    std::memcpy(&u, x + size - 8, 8);
    std::memcpy(&v, y + size - 8, 8);
    return u == v;
  }
  if (size >= 4) {
    uint32_t u[2];
    uint32_t v[2];
    std::memcpy(&u[0], x, 4);
    std::memcpy(&v[0], y, 4);
    std::memcpy(&u[1], x + size - 4, 4);
    std::memcpy(&v[1], y + size - 4, 4);
    return ((u[0] ^ v[0]) | (u[1] ^ v[1])) == 0;
  }
  for (size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

#endif  // KORVATH_BASE_TEXT_H_
