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
// count as 1023, 9.99K, 100K, 1.00M, 4095M ...; out holds kSizeTextMax.
// Gives out.
char* FormatSize(char* out, uint64_t count);
// The same, giving the length of the text.
size_t FormatSizeText(char* out, uint64_t count);
// Writes the FormatSize text of count so that it ends just before end, and
// gives its start: at most kSizeTextMax - 1 bytes before end.
char* PutSizeBefore(char* end, uint64_t count);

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
void MakeBlankedSize(BlankedSize* size, uint64_t count);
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
// room for the larger of width and kNumberTextMax.
char* PutNumberRight(char* at, int64_t number, size_t width);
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
