// The scanner behind every template scan: the subset of standard formatted
// input that the templates use, over a length-delimited input, with bounded
// text outputs and numbers clamped to the range of their field.
#include "templates/template_scan.h"

#include <cstdint>
#include <limits>
#include <string>

#include "base/text.h"

namespace {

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
constexpr ByteClasses kByteClasses;

inline uint8_t ClassOf(char c) {
  return kByteClasses.of[static_cast<unsigned char>(c)];
}

inline bool IsScanSpace(char c) { return ClassOf(c) == kSpaceClass; }

// The input as a pointer pair: the scan runs on every recognised log line,
// and a bound test is all it needs per character.
struct ScanInput {
  const char* at;
  const char* end;

  void SkipSpace() {
    while (at != end && IsScanSpace(*at)) ++at;
  }
};

// "%s": skips white space, then takes the run of characters up to the next
// white space or the end. False when the input ends first.
bool ScanWord(ScanInput* in, std::string_view* word) {
  in->SkipSpace();
  if (in->at == in->end) return false;
  const char* start = in->at;
  while (in->at != in->end && !IsScanSpace(*in->at)) ++in->at;
  *word = std::string_view(start, static_cast<size_t>(in->at - start));
  return true;
}

// "%d" / "%ld": skips white space, takes an optional sign and at least one
// digit. The magnitude saturates just above the int64 range, so a digit run
// of any length is read whole without overflow and then clamps.
bool ScanNumber(ScanInput* in, bool* negative, uint64_t* magnitude) {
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
  uint64_t value = 0;
  for (; at != in->end && IsAsciiDigit(*at); ++at) {
    uint64_t digit = static_cast<uint64_t>(*at - '0');
    // Below kSaturated / 10 no digit can pass the saturation point.
    bool room = value < kSaturated / 10 || value <= (kSaturated - digit) / 10;
    value = room ? value * 10 + digit : kSaturated;
  }
  in->at = at;
  *magnitude = value;
  return true;
}

// The signed value of a sign and magnitude, clamped to [lowest, highest].
template <typename Int>
Int ClampedValue(bool negative, uint64_t magnitude) {
  constexpr uint64_t kHighest =
      static_cast<uint64_t>(std::numeric_limits<Int>::max());
  if (negative) {
    if (magnitude > kHighest) return std::numeric_limits<Int>::min();
    return static_cast<Int>(-static_cast<Int>(magnitude));
  }
  if (magnitude > kHighest) return std::numeric_limits<Int>::max();
  return static_cast<Int>(magnitude);
}

void StoreText(const ScanField& field, std::string_view word) {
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

void StoreNumber(const ScanField& field, bool negative, uint64_t magnitude) {
  if (field.kind == ScanKind::kInt) {
    *static_cast<int32_t*>(field.target) =
        ClampedValue<int32_t>(negative, magnitude);
  } else {
    *static_cast<int64_t*>(field.target) =
        ClampedValue<int64_t>(negative, magnitude);
  }
}

bool IsTextKind(ScanKind kind) {
  return kind == ScanKind::kText || kind == ScanKind::kString ||
         kind == ScanKind::kView;
}

}  // namespace

int ScanTemplate(std::string_view input, const char* format,
                 const ScanField* fields, size_t fieldCount) {
  ScanInput in{input.data(), input.data() + input.size()};
  size_t stored = 0;
  const char* f = format;
  while (*f != '\0') {
    if (IsScanSpace(*f)) {
      while (IsScanSpace(*f)) ++f;
      in.SkipSpace();
      continue;
    }
    if (ClassOf(*f) == kLiteralClass) {
      // A run of literal bytes, compared in one tight loop.
      bool matched = true;
      do {
        if (in.at == in.end || *in.at != *f) {
          matched = false;
          break;
        }
        ++in.at;
        ++f;
      } while (ClassOf(*f) == kLiteralClass);
      if (!matched) break;
      continue;
    }
    ++f;
    if (*f == '%') {
      // Like the C library, "%%" skips white space before the percent sign.
      in.SkipSpace();
      if (in.at == in.end || *in.at != '%') break;
      ++in.at;
      ++f;
      continue;
    }
    bool isText = *f == 's';
    bool isNumber = *f == 'd' || (f[0] == 'l' && f[1] == 'd');
    if (!isText && !isNumber) break;  // any other conversion ends the scan
    f += (*f == 'l') ? 2 : 1;
    if (stored >= fieldCount) break;
    const ScanField& field = fields[stored];
    if (IsTextKind(field.kind) != isText) break;
    // A text buffer without room for its terminator can hold nothing.
    if (field.kind == ScanKind::kText && field.capacity == 0) break;
    if (isText) {
      std::string_view word;
      if (!ScanWord(&in, &word)) break;
      StoreText(field, word);
    } else {
      bool negative = false;
      uint64_t magnitude = 0;
      if (!ScanNumber(&in, &negative, &magnitude)) break;
      StoreNumber(field, negative, magnitude);
    }
    ++stored;
  }
  return static_cast<int>(stored);
}

size_t ScanLiteralStart(const char* format) {
  size_t end = 0;
  while (format[end] != '\0' && format[end] != '%') ++end;
  while (end > 0 && IsScanSpace(format[end - 1])) --end;
  return end;
}
