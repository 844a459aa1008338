// Formatting helpers of every report: short byte counts, fixed decimals and
// the file-categories heading.
#ifndef KORVATH_REPORTS_FORMAT_H_
#define KORVATH_REPORTS_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct PlatFile;

// The two-digit texts "00" to "99": numbers written many times are written
// two digits a step.
struct DigitPairs {
  char text[100][2];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[i][0] = static_cast<char>('0' + i / 10);
      text[i][1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// Writes the decimal digits of value so that they end just before end, two
// a step, and gives their start.
inline char* PutDigitsBefore(char* end, uint64_t value) {
  if (value < 10000) {
    // The commonest numbers, the rates and counts of the rows: two pairs at
    // most, the quotient by 100 in 32 bits (exact below 43699).
    auto small = static_cast<uint32_t>(value);
    if (small >= 100) {
      uint32_t high = small * 5243 >> 19;
      end -= 2;
      std::memcpy(end, kDigitPairs.text[small - high * 100], 2);
      small = high;
    }
    if (small >= 10) {
      end -= 2;
      std::memcpy(end, kDigitPairs.text[small], 2);
    } else {
      *--end = static_cast<char>('0' + small);
    }
    return end;
  }
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs.text[value % 100], 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs.text[value], 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// Room for every FormatSize text: the longest, of a 64-bit count, is 14
// digits and "M".
constexpr size_t kSizeTextMax = 24;

// value with exactly `decimals` decimals, its exact decimal expansion
// rounded half up, "-" before a negative value; cut to fit capacity.
void FormatFixed(double value, int decimals, char* out, size_t capacity);
// Writes the text FormatFixed gives into capacity bytes (at most
// kPutFixedMax) at `at`, without its terminator, and gives the end.
constexpr size_t kPutFixedMax = 64;
char* PutFixed(char* at, double value, int decimals, size_t capacity);
// count as 1023, 9.99K, 100K, 1.00M, 4095M ...; out holds kSizeTextMax.
// Gives out.
char* FormatSize(char* out, uint64_t count);
// The same, giving the length of the text.
size_t FormatSizeText(char* out, uint64_t count);
// Below 2^53 a count is exact in a double, and so is its quotient by 1024
// or 2^20; the half-up rounding of that exact value is then done in
// integers, digit for digit the text FormatFixed gives, without its cost:
// FormatSize runs once for every row of the files list.
constexpr uint64_t kExactSizeCountMax = uint64_t{1} << 53;

// The text of a size with decimals from its rounded count of hundredths or
// tenths (decimals 2 or 1) and its unit, ending before end. Each band with
// decimals spans 10 to 100 times its first value, so that count is 100 to
// 1000: "1.00" to "9.99" or "10.0" to "99.9", or the "10.00" or "100.0" of
// a size that rounds up to the next band's first value.
inline char* PutSizeDecimalsBefore(char* end, uint64_t scaled, int decimals,
                                   char unit) {
  *--end = unit;
  if (scaled == 1000) {
    const std::string_view next = decimals == 2 ? "10.00" : "100.0";
    end -= next.size();
    std::memcpy(end, next.data(), next.size());
    return end;
  }
  end -= 4;
  if (decimals == 2) {
    end[0] = static_cast<char>('0' + scaled / 100);
    end[1] = '.';
    std::memcpy(end + 2, kDigitPairs.text[scaled % 100], 2);
  } else {
    std::memcpy(end, kDigitPairs.text[scaled / 10], 2);
    end[2] = '.';
    end[3] = static_cast<char>('0' + scaled % 10);
  }
  return end;
}

// Writes the FormatSize text of count so that it ends just before end, and
// gives its start: at most kSizeTextMax - 1 bytes before end. Inline: every
// row of the files list and every cell of the summary has a size text.
inline char* PutSizeBefore(char* end, uint64_t count) {
  constexpr uint64_t kKilo = 1024;
  constexpr uint64_t kMega = 1024 * 1024;
  // A negative size from a log (or a sum that went below zero) arrives here
  // as a signed value cast to 64 bits. When it fits 32 bits it shows as a
  // 32-bit count would: -5 as 4294967291, "4095M".
  constexpr uint64_t kNegative32 = ~uint64_t{0x7FFFFFFF};  // -2^31 as 64 bits
  if (count >= kNegative32) count = static_cast<uint32_t>(count);
  if (count < kKilo) return PutDigitsBefore(end, count);  // "%" PRIu64
  // "%.2f", "%.1f" or the truncated "%d" of the quotient by 1024 or 2^20,
  // then "K" or "M", by bands of the count itself: the quotient against 10
  // and 100 is the count against 10 and 100 times the unit, exactly. K
  // band: the limits 10 and 100 belong to the upper band; M band: they
  // belong to the lower band. The band is chosen before rounding, and the
  // rounding is half up, of the exact quotient: below 101 * 2^20 the
  // products can't overflow.
  if (count < kMega) {
    if (count < 10 * kKilo) {
      return PutSizeDecimalsBefore(end, (count * 100 + kKilo / 2) >> 10, 2,
                                   'K');
    }
    if (count < 100 * kKilo) {
      return PutSizeDecimalsBefore(end, (count * 10 + kKilo / 2) >> 10, 1,
                                   'K');
    }
    *--end = 'K';
    return PutDigitsBefore(end, count >> 10);
  }
  if (count <= 10 * kMega) {
    return PutSizeDecimalsBefore(end, (count * 100 + kMega / 2) >> 20, 2,
                                 'M');
  }
  if (count <= 100 * kMega) {
    return PutSizeDecimalsBefore(end, (count * 10 + kMega / 2) >> 20, 1,
                                 'M');
  }
  *--end = 'M';
  if (count < kExactSizeCountMax) return PutDigitsBefore(end, count >> 20);
  // So large a count's quotient is the one of the count rounded to a
  // double, truncated.
  return PutDigitsBefore(
      end, static_cast<uint64_t>(static_cast<double>(count) / kMega));
}

// The counts whose FormatSize text has at most ten characters: up to
// "999999999M" (the texts of smaller bands have at most six).
constexpr uint64_t kTenColumnSizeEnd = uint64_t{1000000000} << 20;
// Writes the FormatSize text of count right-aligned in ten columns at `at`,
// as "%10s" does (a longer text whole), and gives the end. A text that fits
// is written backwards into its place, without a copy: the rows written
// many times have a size column of this width.
char* PutLongSizeRight10(char* at, uint64_t count);
inline char* PutSizeRight10(char* at, uint64_t count) {
  if (count >= kTenColumnSizeEnd) return PutLongSizeRight10(at, count);
  std::memset(at, ' ', 10);
  PutSizeBefore(at + 10, count);
  return at + 10;
}

// The FormatSize text of a count with blanks on both sides, so that the
// rows written many times copy it into a field with moves of one fixed
// size: no call that measures or pads.
struct BlankedSize {
  static constexpr size_t kMove = 16;  // bytes each Put below writes
  static constexpr size_t kEnd = kSizeTextMax;  // where the text ends
  char bytes[kEnd + kMove];
  size_t length;  // of the text, below kMove
};
// The longest text, of a 64-bit count: 14 digits and "M".
static_assert(14 + 1 < BlankedSize::kMove);
inline void MakeBlankedSize(BlankedSize* size, uint64_t count) {
  std::memset(size->bytes, ' ', sizeof size->bytes);
  char* end = size->bytes + BlankedSize::kEnd;
  size->length = static_cast<size_t>(end - PutSizeBefore(end, count));
}
// Write the text at `at` right- or left-aligned in width columns (at most
// kMove; a longer text whole) and give the end of the field. Each writes
// kMove bytes from at, blanks past the field: the caller has that room and
// writes whatever follows over them.
inline char* PutSizeRight(char* at, const BlankedSize& size, size_t width) {
  size_t shown = size.length > width ? size.length : width;
  std::memcpy(at, size.bytes + BlankedSize::kEnd - shown, BlankedSize::kMove);
  return at + shown;
}
inline char* PutSizeLeft(char* at, const BlankedSize& size, size_t width) {
  std::memcpy(at, size.bytes + BlankedSize::kEnd - size.length,
              BlankedSize::kMove);
  return at + (size.length > width ? size.length : width);
}
// Room for every text of PutNumberRight: a sign and 19 digits.
constexpr size_t kNumberTextMax = 24;
// Writes text at `at` right-aligned in width columns, as "%*s" does (a
// longer text whole), and gives the end; the caller has room for the
// larger of width and the text's size. For the rows written many times.
inline char* PutRight(char* at, std::string_view text, size_t width) {
  if (text.size() < width) {
    // The whole width: one store of a fixed size where width is a constant.
    std::memset(at, ' ', width);
    at += width - text.size();
  }
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}
// Writes text at `at` and gives its end; an empty text may have no data.
inline char* PutText(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}
// Writes text at `at` left-aligned in width columns, as "%-*s" does (a
// longer text whole), and gives the end.
inline char* PutLeft(char* at, std::string_view text, size_t width) {
  if (text.size() >= width) return PutText(at, text);
  std::memset(at, ' ', width);  // as in PutRight
  PutText(at, text);
  return at + width;
}
// The decimal text of number in digits (kNumberTextMax bytes, not
// terminated): "-" before a negative number, and with blankSign a blank
// before one that is not negative, as the blank flag of "% d" gives.
std::string_view NumberText(int64_t number, bool blankSign, char* digits);
// Writes number at `at` as "%*lld" does and gives the end; the caller has
// room for the larger of width and kNumberTextMax. Numbers of 0 to 9999,
// the reports' commonest, inline.
char* PutLongNumberRight(char* at, int64_t number, size_t width);
inline char* PutNumberRight(char* at, int64_t number, size_t width) {
  if (number < 0 || number > 9999) return PutLongNumberRight(at, number, width);
  size_t digits = 1 + size_t{number >= 10} + size_t{number >= 100} +
                  size_t{number >= 1000};
  for (; width > digits; --width) *at++ = ' ';
  at += digits;
  PutDigitsBefore(at, static_cast<uint64_t>(number));
  return at;
}
// 70 equals signs and the line end: the rule of the summary and of the
// personal files' category blocks.
inline constexpr char kEqualsLine[] =
    "======================================================================\n";

// The last two lines of every report: "%s. Version %s\n" of the title and
// the version, and "%s\n" of the notice.
void WriteReportFooter(PlatFile* stream);

// "YYYY-MM-DD" (ISO 8601) of a year, a month 1..12 and a day, into out
// (kIsoDateMax bytes).
constexpr size_t kIsoDateMax = 24;
void FormatIsoDate(int32_t year, int month, int day, char* out);
// "File categories: " and the names of the letters; the caller writes one
// "\n" after it.
void WriteFileCategoriesLine(const char* letters, size_t length,
                             PlatFile* stream);

#endif  // KORVATH_REPORTS_FORMAT_H_
