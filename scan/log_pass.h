// The one pass over the mailer log: timed lines go to the dispatcher, date
// lines set the date, the reporting period is kept, the files list framed.
#ifndef KORVATH_SCAN_LOG_PASS_H_
#define KORVATH_SCAN_LOG_PASS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/capacities.h"
#include "stats/traffic.h"


struct ReportPeriodRecord {
  char startDate[kDateMax];    // date of the first timed line
  char startTime[kTimeMax];    // its time
  char currentDate[kDateMax];  // date of the latest timed line
  char currentTime[kTimeMax];  // its time
  bool started;                // a timed line has been read
  int64_t startSeconds;        // SecondsOfDateTime of the start
  int64_t endSeconds;          // SecondsOfDateTime of the end, after the pass
};
extern ReportPeriodRecord ReportPeriod;

struct FileTotalsRecord {
  TrafficCell inbound;   // "=>"
  TrafficCell outbound;  // "<="
};
extern FileTotalsRecord FileTotals;


// The worker threads that read and analyse the log ahead of the pass; -1
// (the start value) lets the machine decide. The reports are the same for
// any number.
extern int LogPassWorkers;

// Initial period texts, zero totals.
void ResetLogPass();

// Reads Settings.logStream to the end of its data.
void ScanLog();

// Whether a date line gives a real date: a one- or two-digit day at column
// 12, a blank, month letters that MonthOfDate knows, a year of digits at the
// year column and a day that the month has.
bool DateLineGivesDate(std::string_view line);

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
// Seconds of a clock text scanned with "%d:%d:%d" (hours, minutes, seconds);
// parts the scan doesn't reach count 0.
int64_t ClockSeconds(std::string_view text);

// The line counter of the console, "\b\b\b\b\b\b\b\b%8lu" of the count,
// kept as text and incremented in place so that no line formats a number:
// the digits stand right-aligned at the end of text, the shown columns are
// the last max(8, digits) bytes and the eight backspaces stand before them.
constexpr size_t kLineCounterColumns = 8;
constexpr size_t kLineCounterDigitsMax = 20;  // digits of the largest uint64
struct LineCounterText {
  char text[kLineCounterColumns + kLineCounterDigitsMax];
  size_t start;  // the first backspace
};
// Sets the counter to count (0 shows eight blanks).
void StartLineCounter(LineCounterText* counter, uint64_t count);
// Adds one.
void IncrementLineCounter(LineCounterText* counter);
// The bytes to write: the backspaces and the shown columns.
std::string_view LineCounterView(const LineCounterText& counter);

#endif  // KORVATH_SCAN_LOG_PASS_H_
