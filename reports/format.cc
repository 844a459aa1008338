// Formatting helpers of every report: fixed decimals rounded half up on the
// exact decimal expansion, short byte counts and the file-categories heading.
#include "reports/format.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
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

// The integer method of FormatFixed. A finite double is exactly
// mantissa * 2^exponent with an integer mantissa below 2^53. With at most
// kExactDecimalsMax decimals, mantissa * 10^decimals stays below 2^63, so
// value * 10^decimals rounded half up, floor(m * 10^d / 2^-e + 1/2), is an
// integer shift and the bit below it, with nothing rounded on the way: the
// same number as the half-up rounding of the exact decimal expansion. An
// integral value (exponent >= 0) needs no rounding; below 2^63 it fits too.
// Anything else takes the expansion through snprintf.
constexpr int kExactDecimalsMax = 3;
// 10^0 to 10^19, every power of ten a 64-bit count reaches.
constexpr struct PowersOfTen {
  uint64_t value[20];
  constexpr PowersOfTen() : value() {
    value[0] = 1;
    for (int i = 1; i < 20; ++i) value[i] = value[i - 1] * 10;
  }
} kPowersOfTen;
// A sign, 19 integer digits, the point and kExactDecimalsMax decimals.
constexpr size_t kFixedTextMax = 1 + 19 + 1 + kExactDecimalsMax;

// A value with a fixed number of decimals, as its integer part and the
// decimals as one integer below 10^decimals.
struct ScaledValue {
  uint64_t whole;
  uint64_t fraction;
};

// magnitude (finite, not negative) with decimals decimals rounded half up,
// into *scaled; false when the integer method can't give it exactly.
bool ScaleExactly(double magnitude, int decimals, ScaledValue* scaled) {
  static_assert(std::numeric_limits<double>::is_iec559);
  if (decimals > kExactDecimalsMax) return false;
  constexpr int kMantissaBits = 52;  // stored, the leading 1 not counted
  auto bits = std::bit_cast<uint64_t>(magnitude);
  auto biased = static_cast<int>(bits >> kMantissaBits);
  uint64_t mantissa = bits & ((uint64_t{1} << kMantissaBits) - 1);
  int exponent = 1 - 1075;  // subnormal: no leading 1
  if (biased != 0) {
    mantissa |= uint64_t{1} << kMantissaBits;
    exponent = biased - 1075;
  }
  if (exponent >= 0) {
    if (exponent > 63 - (kMantissaBits + 1)) return false;  // 2^63 or more
    *scaled = {mantissa << exponent, 0};
    return true;
  }
  uint64_t scale = kPowersOfTen.value[decimals];
  uint64_t product = mantissa * scale;  // below 2^53 * 1000 < 2^63
  int shift = -exponent;
  // Below 2^63 and shifted by 64 or more, the quotient is under one half.
  uint64_t rounded =
      shift >= 64 ? 0 : (product >> shift) + ((product >> (shift - 1)) & 1);
  *scaled = {rounded / scale, rounded % scale};
  return true;
}

// The number of decimal digits of value, 1 for 0.
int DigitCount(uint64_t value) {
  int count = 1;
  for (; count < 20 && value >= kPowersOfTen.value[count]; ++count) {
  }
  return count;
}

// Writes the decimal digits of value at `at` ("%" PRIu64) and gives the end.
char* PutWhole(char* at, uint64_t value) {
  char* end = at + DigitCount(value);
  PutDigitsBefore(end, value);
  return end;
}

// Writes the whole part, and with decimals the point and exactly decimals
// digits of the fraction (below 10^decimals), as "%.*f" shows them; gives
// the end.
char* PutFixedDigits(char* at, const ScaledValue& value, int decimals) {
  at = PutWhole(at, value.whole);
  if (decimals == 0) return at;
  *at++ = '.';
  uint64_t fraction = value.fraction;
  for (int i = decimals - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return at + decimals;
}

// Writes value (finite) with decimals decimals (0 to kFixedDecimalsMax) at
// `at`, at most kFixedTextMax bytes, when the integer method gives it, and
// sets *end after it; false, with nothing written, when it can't.
bool PutExactFixed(char* at, double value, int decimals, char** end) {
  ScaledValue scaled;
  if (!ScaleExactly(std::fabs(value), decimals, &scaled)) return false;
  if (value < 0) *at++ = '-';
  *end = PutFixedDigits(at, scaled, decimals);
  return true;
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
  double magnitude = std::fabs(value);
  char exactText[kFixedTextMax];
  char* exactEnd = nullptr;
  if (PutExactFixed(exactText, value, decimals, &exactEnd)) {
    CopyCut(out, capacity,
            std::string_view(exactText,
                             static_cast<size_t>(exactEnd - exactText)));
    return;
  }
  // The exact expansion of the magnitude: with as many decimals as it has,
  // printf has nothing to round, so the first dropped digit is the true one.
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

char* PutFixed(char* at, double value, int decimals, size_t capacity) {
  // Where the text can't be cut, the integer method's is written in place.
  if (capacity > kFixedTextMax && decimals >= 0 &&
      decimals <= kFixedDecimalsMax && std::isfinite(value)) {
    char* end = nullptr;
    if (PutExactFixed(at, value, decimals, &end)) return end;
  }
  if (capacity == 0) return at;
  char text[kPutFixedMax];
  FormatFixed(value, decimals, text,
              capacity < sizeof text ? capacity : sizeof text);
  return PutText(at, text);
}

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

char* PutLongNumberRight(char* at, int64_t number, size_t width) {
  // A number that is not negative is written in its place, its digits
  // counted first: the reports' counts and clocks, without the copy.
  if (number >= 0) {
    auto value = static_cast<uint64_t>(number);
    auto digits = static_cast<size_t>(DigitCount(value));
    for (; width > digits; --width) *at++ = ' ';
    at += digits;
    PutDigitsBefore(at, value);
    return at;
  }
  char digits[kNumberTextMax];
  return PutRight(at, NumberText(number, false, digits), width);
}

char* FormatSize(char* out, uint64_t count) {
  FormatSizeText(out, count);
  return out;
}

size_t FormatSizeText(char* out, uint64_t count) {
  char text[kSizeTextMax];
  const char* start = PutSizeBefore(text + sizeof text, count);
  size_t length = static_cast<size_t>(text + sizeof text - start);
  std::memcpy(out, start, length);
  out[length] = '\0';
  return length;
}

char* PutLongSizeRight10(char* at, uint64_t count) {
  char text[kSizeTextMax];
  const char* start = PutSizeBefore(text + sizeof text, count);
  return PutRight(at, std::string_view(start, static_cast<size_t>(
                                                  text + sizeof text - start)),
                  10);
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
