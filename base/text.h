// The small text helpers every folder uses: copying a text cut to its
// buffer, and ASCII upper-casing (the log's texts are bytes of any code
// page; only a..z are changed).
#ifndef KORVATH_BASE_TEXT_H_
#define KORVATH_BASE_TEXT_H_

#include <cstddef>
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

#endif  // KORVATH_BASE_TEXT_H_
