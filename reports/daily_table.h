// The daily table (--daily=): sessions and bytes per day of the period, in
// the columns of the short traffic info, written after the log pass.
#ifndef KORVATH_REPORTS_DAILY_TABLE_H_
#define KORVATH_REPORTS_DAILY_TABLE_H_

#include <cstddef>
#include <cstdint>

struct PlatFile;

// Room for every FormatDay text: a day of a seven-digit year.
constexpr size_t kDayTextMax = 24;
// "08 Mar 2004" of a day since 1 Jan 1970, "undated" for kUndatedDay; out
// holds kDayTextMax bytes. Gives out.
char* FormatDay(char* out, int64_t day);

// Writes the table of DayStats to stream.
void WriteDailyTable(PlatFile* stream);

#endif  // KORVATH_REPORTS_DAILY_TABLE_H_
