// Formatting helpers of every report: fixed decimals rounded half up on the
// exact decimal expansion, short byte counts and the file-categories heading.
#include "reports/format.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "settings/run_settings.h"

namespace {

// No report asks for more than two decimals; more than this is taken as this.
constexpr int kFixedDecimalsMax = 20;
// The exact expansion of any double: at most 309 integer digits, the point
// and at most 1074 fractional digits, with room for the terminator.
constexpr size_t kExpansionMax = 1400;

// The number of decimals that the exact decimal expansion of a finite,
// non-negative value has: a double m * 2^e with odd m has -e of them.
int ExactFractionDigits(double magnitude) {
  if (magnitude == 0.0) return 0;
  int exponent = 0;
  double fraction = std::frexp(magnitude, &exponent);  // magnitude = f * 2^e
  // The 53 mantissa bits as an integer; subnormals have fewer but that only
  // leaves more trailing zeros.
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int lowBit = exponent - 53;
  while ((mantissa & 1u) == 0) {
    mantissa >>= 1;
    ++lowBit;
  }
  return lowBit < 0 ? -lowBit : 0;
}

}  // namespace

void FormatFixed(double value, int decimals, char* out, size_t capacity) {
  if (capacity == 0) return;
  if (decimals < 0) decimals = 0;
  if (decimals > kFixedDecimalsMax) decimals = kFixedDecimalsMax;
  if (!std::isfinite(value)) {
    const char* text = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    CopyCut(out, capacity, text);
    return;
  }
  // The exact expansion of the magnitude: with as many decimals as it has,
  // printf has nothing to round, so the first dropped digit is the true one.
  double magnitude = std::fabs(value);
  int precision = ExactFractionDigits(magnitude);
  if (precision < decimals + 1) precision = decimals + 1;
  char exact[kExpansionMax];
  int length = std::snprintf(exact, sizeof exact, "%.*f", precision, magnitude);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof exact) {
    out[0] = '\0';
    return;
  }
  // text = sign, integer digits, point, the kept decimals; rounded half up
  // by carrying into the kept digits when the first dropped one is 5 to 9.
  char text[kExpansionMax + 2];
  size_t used = 0;
  if (value < 0) text[used++] = '-';
  size_t digitsStart = used;
  text[used++] = '0';  // room for a carry into a new leading digit
  const char* point = std::strchr(exact, '.');
  size_t integerDigits = static_cast<size_t>(point - exact);
  std::memcpy(text + used, exact, integerDigits);
  used += integerDigits;
  size_t pointAt = used;
  text[used++] = '.';
  std::memcpy(text + used, point + 1, static_cast<size_t>(decimals));
  used += static_cast<size_t>(decimals);
  if (point[1 + decimals] >= '5') {
    size_t at = used;
    while (at > digitsStart) {
      --at;
      if (at == pointAt) continue;
      if (text[at] != '9') {
        ++text[at];
        break;
      }
      text[at] = '0';
    }
  }
  if (decimals == 0) --used;  // no point without decimals
  // Drop the spare leading digit unless the carry reached it; printf gives
  // a single "0" for an integer part of zero, which is kept.
  if (text[digitsStart] == '0') {
    std::memmove(text + digitsStart, text + digitsStart + 1,
                 used - digitsStart - 1);
    --used;
  }
  CopyCut(out, capacity, std::string_view(text, used));
}

namespace {

// Below 2^53 a count is exact in a double, and so is its quotient by 1024
// or 2^20; the half-up rounding of that exact value is then done in
// integers, digit for digit the text FormatFixed gives, without its cost:
// FormatSize runs once for every row of the files list.
constexpr uint64_t kExactCountMax = uint64_t{1} << 53;

// Writes value / 10^decimals with decimals digits after the point; 0 writes
// the plain number ("%" PRIu64). Gives the length.
size_t PutDecimal(uint64_t value, int decimals, char* out) {
  char digits[kSizeTextMax];
  char* end = digits + sizeof digits;
  char* start = end;
  for (int i = 0; i < decimals; ++i) {
    *--start = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  if (decimals > 0) *--start = '.';
  start = PutDigitsBefore(start, value);
  size_t used = static_cast<size_t>(end - start);
  std::memcpy(out, start, used);
  out[used] = '\0';
  return used;
}

}  // namespace

std::string_view NumberText(int64_t number, bool blankSign, char* digits) {
  uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number)
                                  : static_cast<uint64_t>(number);
  size_t used = static_cast<size_t>(
      PutDigitsBefore(digits + kNumberTextMax, magnitude) - digits);
  if (number < 0) {
    digits[--used] = '-';
  } else if (blankSign) {
    digits[--used] = ' ';
  }
  return std::string_view(digits + used, kNumberTextMax - used);
}

char* PutNumberRight(char* at, int64_t number, size_t width) {
  char digits[kNumberTextMax];
  return PutRight(at, NumberText(number, false, digits), width);
}

char* FormatSize(char* out, uint64_t count) {
  FormatSizeText(out, count);
  return out;
}

size_t FormatSizeText(char* out, uint64_t count) {
  constexpr uint64_t kKilo = 1024;
  constexpr uint64_t kMega = 1024 * 1024;
  // A negative size from a log (or a sum that went below zero) arrives here
  // as a signed value cast to 64 bits. When it fits 32 bits it shows as a
  // 32-bit count would: -5 as 4294967291, "4095M".
  constexpr uint64_t kNegative32 = ~uint64_t{0x7FFFFFFF};  // -2^31 as 64 bits
  if (count >= kNegative32) count = static_cast<uint32_t>(count);
  if (count < kKilo) return PutDecimal(count, 0, out);  // "%" PRIu64
  // K band: the limits 10 and 100 belong to the upper band; M band: they
  // belong to the lower band. The band is chosen before rounding.
  bool kilo = count < kMega;
  // The bands by the count itself: its quotient by 1024 or 2^20 against 10
  // and 100 is the count against 10 and 100 times the unit, exactly.
  int decimals;
  if (kilo)
    decimals = count < 10 * kKilo ? 2 : count < 100 * kKilo ? 1 : 0;
  else
    decimals = count <= 10 * kMega ? 2 : count <= 100 * kMega ? 1 : 0;
  // "%.2f", "%.1f" or the truncated "%d", then "K" or "M".
  size_t length;
  if (count < kExactCountMax) {
    int shift = kilo ? 10 : 20;
    uint64_t scaled = count >> shift;
    if (decimals > 0) {
      // With decimals the count is below 101 * 2^20: no overflow.
      uint64_t scale = decimals == 2 ? 100 : 10;
      scaled = (count * scale + (uint64_t{1} << (shift - 1))) >> shift;
    }
    length = PutDecimal(scaled, decimals, out);
  } else {
    // So large a count is in the M band with no decimals.
    std::snprintf(out, kSizeTextMax - 1, "%" PRIu64,
                  static_cast<uint64_t>(static_cast<double>(count) / kMega));
    length = std::strlen(out);
  }
  out[length++] = kilo ? 'K' : 'M';
  out[length] = '\0';
  return length;
}

void WriteFileCategoriesLine(const char* letters, size_t length,
                             PlatFile* stream) {
  if (stream == nullptr) return;
  PlatWrite(stream, "File categories: ");
  // Five letters read as all categories, whatever they are.
  if (length == 5) {
    PlatWrite(stream, "All\n");
    return;
  }
  std::string_view text(letters, length);
  // Each name but the last is followed by the 17 blanks of
  // "File categories: " that indent the next one.
  static const struct {
    char letter;
    const char* line;
  } kNames[] = {
      {'N', "NetMail\n                 "},
      {'A', "ARCMail\n                 "},
      {'R', "FREQs\n                 "},
      {'T', "TICs\n                 "},
      {'F', "Other Files\n"},
  };
  for (const auto& name : kNames) {
    if (text.find(name.letter) != std::string_view::npos)
      PlatWrite(stream, name.line);
  }
}

void WriteReportFooter(PlatFile* stream) {
  char footer[kLineBufferSize];
  std::snprintf(footer, sizeof footer, "%s. Version %s\n%s\n", ProgramTitle,
                ProgramVersion, ProgramNotice);
  PlatWrite(stream, footer);
}

void FormatIsoDate(int32_t year, int month, int day, char* out) {
  std::snprintf(out, kIsoDateMax, "%04d-%02d-%02d", static_cast<int>(year),
                month % 100, day % 100);
}
