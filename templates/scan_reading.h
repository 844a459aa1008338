// The reading of the template scanner, shared by the scanner that reads
// its format on every call (template_scan.cc) and the compiled programs
// (scan_program.cc): white space, words, numbers and the stores into the
// fields, so that both give the same outputs for the same input.
#ifndef KORVATH_TEMPLATES_SCAN_READING_H_
#define KORVATH_TEMPLATES_SCAN_READING_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/cpu.h"
#include "templates/scan_field.h"

namespace scan_reading {


// The white space of the C locale's isspace (blank, and \t \n \v \f \r,
// which are 9 to 13), fixed here so that the scan does not depend on the
// locale.
constexpr bool IsSpaceByte(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Byte classes, looked up once per character: the scan runs over every
// recognised log line.
constexpr uint8_t kSpaceClass = 1;
constexpr uint8_t kLiteralClass = 2;  // a format byte matched as it is
struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) {
      if (IsSpaceByte(c)) of[c] = kSpaceClass;
      else if (c != '\0' && c != '%') of[c] = kLiteralClass;
    }
  }
};
inline constexpr ByteClasses kByteClasses;

constexpr uint8_t ClassOf(char c) {
  return kByteClasses.of[static_cast<unsigned char>(c)];
}

constexpr bool IsScanSpace(char c) { return ClassOf(c) == kSpaceClass; }

// The input as a pointer pair: the scan runs on every recognised log line,
// and a bound test is all it needs per character.
struct ScanInput {
  const char* at;
  const char* end;

  void SkipSpace() {
    while (at != end && IsScanSpace(*at)) ++at;
  }
};

// The first white-space byte from at on, or end. Words are file names,
// paths and addresses: sixteen bytes, then eight, are looked at in one step
// for a byte below 0x21 (white space is 9..13 and 32), and only such a byte
// is looked up; a control byte that is no white space belongs to the word.
inline const char* WordEnd(const char* at, const char* end) {
  while (end - at >= 16) {
    const uint32_t below = PlatBytesAtMost16(at, 0x20);
    if (below == 0) {
      at += 16;
      continue;
    }
    at += std::countr_zero(below);
    if (IsScanSpace(*at)) return at;
    ++at;
  }
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    while (end - at >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, at, sizeof bytes);
      // The lowest flag is exact: it marks the first byte below 0x21.
      uint64_t below = (bytes - kOnes * 0x21) & ~bytes & kHighs;
      if (below == 0) {
        at += 8;
        continue;
      }
      at += std::countr_zero(below) / 8;
      if (IsScanSpace(*at)) return at;
      ++at;
    }
  }
  while (at != end && !IsScanSpace(*at)) ++at;
  return at;
}

// "%s": skips white space, then takes the run of characters up to the next
// white space or the end. False when the input ends first.
inline bool ScanWord(ScanInput* in, std::string_view* word) {
  in->SkipSpace();
  if (in->at == in->end) return false;
  const char* start = in->at;
  in->at = WordEnd(in->at, in->end);
  *word = std::string_view(start, static_cast<size_t>(in->at - start));
  return true;
}

// "%d" / "%ld": skips white space, takes an optional sign and at least one
// digit. The magnitude saturates just above the int64 range, so a digit run
// of any length is read whole without overflow and then clamps.
inline bool ScanNumber(ScanInput* in, bool* negative, uint64_t* magnitude) {
  constexpr uint64_t kSaturated =
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 2;
  in->SkipSpace();
  const char* at = in->at;
  *negative = false;
  if (at != in->end && (*at == '+' || *at == '-')) {
    *negative = *at == '-';
    ++at;
  }
  if (at == in->end || !IsAsciiDigit(*at)) return false;
  // The digits are read without a test of the saturation point, which
  // eighteen digits of any value stay far below; a longer run, which no
  // count of a log has, is read again with it.
  constexpr ptrdiff_t kPlainDigits = 18;
  const char* digits = at;
  uint64_t value = 0;
  for (; at != in->end; ++at) {
    auto digit = static_cast<unsigned char>(*at - '0');
    if (digit > 9) break;
    value = value * 10 + digit;
  }
  if (at - digits > kPlainDigits) {
    value = 0;
    for (const char* d = digits; d != at; ++d) {
      uint64_t digit = static_cast<uint64_t>(*d - '0');
      // Below kSaturated / 10 no digit can pass the saturation point.
      bool room = value < kSaturated / 10 || value <= (kSaturated - digit) / 10;
      value = room ? value * 10 + digit : kSaturated;
    }
  }
  in->at = at;
  *magnitude = value;
  return true;
}

// The signed value of a sign and magnitude, clamped to [lowest, highest].
template <typename Int>
inline Int ClampedValue(bool negative, uint64_t magnitude) {
  constexpr uint64_t kHighest =
      static_cast<uint64_t>(std::numeric_limits<Int>::max());
  if (negative) {
    if (magnitude > kHighest) return std::numeric_limits<Int>::min();
    return static_cast<Int>(-static_cast<Int>(magnitude));
  }
  if (magnitude > kHighest) return std::numeric_limits<Int>::max();
  return static_cast<Int>(magnitude);
}

inline void StoreText(const ScanField& field, std::string_view word) {
  if (field.kind == ScanKind::kString) {
    static_cast<std::string*>(field.target)->assign(word);
    return;
  }
  if (field.kind == ScanKind::kView) {
    *static_cast<std::string_view*>(field.target) = word;
    return;
  }
  // A word longer than the buffer is cut to capacity - 1 characters; the
  // whole word has been read, so the next conversion starts after it.
  char* buffer = static_cast<char*>(field.target);
  size_t size = word.size() < field.capacity - 1 ? word.size()
                                                 : field.capacity - 1;
  word.copy(buffer, size);
  buffer[size] = '\0';
}

inline void StoreNumber(const ScanField& field, bool negative, uint64_t magnitude) {
  if (field.kind == ScanKind::kInt) {
    *static_cast<int32_t*>(field.target) =
        ClampedValue<int32_t>(negative, magnitude);
  } else {
    *static_cast<int64_t*>(field.target) =
        ClampedValue<int64_t>(negative, magnitude);
  }
}

}  // namespace scan_reading

#endif  // KORVATH_TEMPLATES_SCAN_READING_H_
