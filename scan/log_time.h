// The dates and times of the log: date lines, the first day of the command
// line, the move to the next day, and the seconds of a date and a time.
// Dates are "dd Mmm" texts in buffers of kDateMax bytes.
#ifndef KORVATH_SCAN_LOG_TIME_H_
#define KORVATH_SCAN_LOG_TIME_H_

#include <cstdint>
#include <string_view>

#include "base/capacities.h"
#include "stats/run_totals.h"

// A date line gives a real date: a one- or two-digit day at column 12, a
// blank, month letters that MonthOfDate knows, a year of digits at the year
// column and a day that the month has; then date and year are set. Anything
// else gives none.
bool ReadDateLine(std::string_view line, char* date, int32_t* year);
// The first day of the command line, "dd/mm/yy": sets date and year when it
// gives a real date (a negative yy is no year, the day must exist in its
// month; yy below 90 is 20yy). "??/??/??" and anything else give none.
bool ReadFirstDay(const char* text, char* date, int32_t* year);

// Whether a date line gives a real date: a one- or two-digit day at column
// 12, a blank, month letters that MonthOfDate knows, a year of digits at the
// year column and a day that the month has.
bool DateLineGivesDate(std::string_view line);

// The days of month 0..11 in year.
int DaysOfMonth(int month, int32_t year);

// A day as one number whose order is that of the days: year * 10000 +
// month (1..12) * 100 + day.
inline int64_t DayKey(int64_t year, int month, int day) {
  return year * 10000 + month * 100 + day;
}
// The DayKey of a date text and its year; -1 when the month is not
// recognised.
int64_t DayKeyOfDate(const char* date, int32_t year);

// Moves a date text ("dd Mmm") and its year on by one day. A date whose
// month is not recognised is left as it is.
void AdvanceDate(char* date, int32_t* year);
// Turns a one-digit day ("8 Mar ") into two digits ("08 Mar "); true when
// it did. date is a buffer of kDateMax bytes: the six characters move one
// place to the right.
bool PadDay(char* date);
// Month 0..11 of a date text, from the letters at positions 3..5; -1 when
// they name no month.
int MonthOfDate(const char* date);
// Seconds since 1 Jan 1970 of a date, time and year. A date whose month is
// not recognised counts as one fixed day.
int64_t SecondsOfDateTime(const char* date, const char* time, int32_t year);
// The calendar date of a date text and its year; not known when the text's
// month is not recognised.
CalendarDate CalendarOf(const char* date, int32_t year);
// Days since 1 Jan 1970 of a date text and its year; kUndatedDay when the
// month is not recognised.
int64_t DayOfDate(const char* date, int32_t year);
// The hour 0..23 of a time stamp "hh:mm:ss"; -1 when it gives none.
int HourOfTime(const char* time);
// Seconds of a clock text scanned with "%d:%d:%d" (hours, minutes, seconds);
// parts the scan doesn't reach count 0.
int64_t ClockSeconds(std::string_view text);
// The same for a text terminated in a buffer of at least nine bytes, all
// of which may be read: the usual "h:mm:ss" and "hh:mm:ss" are read from
// one load of eight of them, with no measure of the text's length.
int64_t ClockSecondsOfBuffer(const char* text);

#endif  // KORVATH_SCAN_LOG_TIME_H_
