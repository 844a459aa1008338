// Formatting helpers of every report: short byte counts, fixed decimals and
// the file-categories heading.
#ifndef KORVATH_REPORTS_FORMAT_H_
#define KORVATH_REPORTS_FORMAT_H_

#include <cstddef>
#include <cstdint>

struct PlatFile;

// Room for every FormatSize text: the longest, of a 64-bit count, is 14
// digits and "M".
constexpr size_t kSizeTextMax = 24;

// value with exactly `decimals` decimals, its exact decimal expansion
// rounded half up, "-" before a negative value; cut to fit capacity.
void FormatFixed(double value, int decimals, char* out, size_t capacity);
// count as 1023, 9.99K, 100K, 1.00M, 4095M ...; out holds kSizeTextMax.
// Gives out.
char* FormatSize(char* out, uint64_t count);
// "File categories: " and the names of the letters; the caller writes one
// "\n" after it.
void WriteFileCategoriesLine(const char* letters, size_t length,
                             PlatFile* stream);

#endif  // KORVATH_REPORTS_FORMAT_H_
