// The dates and times of the log: date lines, the first day of the command
// line, the move to the next day, and the seconds of a date and a time.
#include "scan/log_time.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "stats/day_stats.h"
#include "templates/scan_reading.h"
#include "templates/template_scan.h"

namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};

// Longer digit runs in a year saturate here: far from the int32 limit, and
// still exact in the day arithmetic of SecondsOfDateTime.
constexpr int32_t kYearMax = 9999999;

// Columns of a log line.
constexpr size_t kDateColumn = 12;       // start of a date line's date
constexpr size_t kDateColumns = 6;       // "08 Mar"
constexpr size_t kYearColumnShort = 18;  // year after a one-digit day
constexpr size_t kYearColumnLong = 19;   // year after a two-digit day

bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The digits at the start of text, saturating at limit; 0 without digits.
int64_t LeadingNumber(std::string_view text, int64_t limit) {
  int64_t value = 0;
  for (size_t i = 0; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) value = limit;
  }
  return value;
}

// "%02d %s" of a day (1..31) and a month name, written by hand so that the
// text can't exceed its six characters.
void FormatDate(char* date, int day, int month) {
  date[0] = static_cast<char>('0' + day / 10 % 10);
  date[1] = static_cast<char>('0' + day % 10);
  date[2] = ' ';
  std::memcpy(date + 3, kMonthNames[month], 3);
  date[kDateColumns] = '\0';
}

// Days from 1 Jan 1970 to the given day of the Gregorian calendar (month
// 1..12), for any year.
int64_t DaysFromCivil(int64_t year, int month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Days from 1 Jan 1970 of a date text whose month 0..11 is known.
int64_t DaysOfMonthDay(const char* date, int month, int32_t year) {
  return DaysFromCivil(year, month + 1, 1) + LeadingNumber(date, 99) - 1;
}

// The day DayOfDate gave last: the sessions of a day all ask for the same
// date.
struct DayOfDateMemo {
  char date[kDateMax];
  int32_t year;
  int64_t day;
};
// Its answer depends on the arguments alone, so it never needs clearing
// between runs.
DayOfDateMemo LastDayOfDate = {"", 0, kUndatedDay};

}  // namespace

int DaysOfMonth(int month, int32_t year) {
  return month == 1 && IsLeapYear(year) ? 29 : kDaysInMonth[month];
}

int64_t DayKeyOfDate(const char* date, int32_t year) {
  int month = MonthOfDate(date);
  if (month < 0) return -1;
  return DayKey(year, month + 1, static_cast<int>(LeadingNumber(date, 99)));
}

bool ReadDateLine(std::string_view line, char* date, int32_t* year) {
  if (line.size() <= kDateColumn) return false;
  CopyCut(date, kDateMax, line.substr(kDateColumn, kDateColumns));
  if (!IsAsciiDigit(date[0])) return false;
  size_t yearColumn = PadDay(date) ? kYearColumnShort : kYearColumnLong;
  date[kDateColumns] = '\0';
  if (!IsAsciiDigit(date[1]) || date[2] != ' ') return false;
  int month = MonthOfDate(date);
  if (month < 0) return false;
  if (line.size() <= yearColumn || !IsAsciiDigit(line[yearColumn])) {
    return false;
  }
  *year = static_cast<int32_t>(LeadingNumber(line.substr(yearColumn), kYearMax));
  int day = (date[0] - '0') * 10 + (date[1] - '0');
  return day >= 1 && day <= DaysOfMonth(month, *year);
}

bool ReadFirstDay(const char* text, char* date, int32_t* year) {
  if (text[0] == '?') return false;
  int32_t day = 0;
  int32_t month = 0;
  int32_t yy = 0;
  const ScanField fields[] = {ScanInt(&day), ScanInt(&month), ScanInt(&yy)};
  if (ScanTemplate(text, "%d/%d/%d", fields, 3) != 3) return false;
  if (month < 1 || month > 12 || yy < 0) return false;
  int64_t fullYear = yy < 90 ? yy + 2000LL : yy + 1900LL;
  if (fullYear > kYearMax) return false;
  if (day < 1 || day > DaysOfMonth(month - 1, static_cast<int32_t>(fullYear))) {
    return false;
  }
  FormatDate(date, day, month - 1);
  *year = static_cast<int32_t>(fullYear);
  return true;
}

bool DateLineGivesDate(std::string_view line) {
  char date[kDateMax];
  int32_t year = 0;
  return ReadDateLine(line, date, &year);
}

void AdvanceDate(char* date, int32_t* year) {
  int month = MonthOfDate(date);
  if (month < 0) return;
  int day = static_cast<int>(LeadingNumber(date, 99)) + 1;
  if (day > DaysOfMonth(month, *year)) {
    day = 1;
    if (++month > 11) {
      month = 0;
      if (*year < std::numeric_limits<int32_t>::max()) ++*year;
    }
  }
  FormatDate(date, day, month);
}

bool PadDay(char* date) {
  if (date[0] == '\0' || date[1] != ' ') return false;
  std::memmove(date + 1, date, kDateColumns);
  date[0] = '0';
  date[kDateColumns + 1] = '\0';
  return true;
}

int MonthOfDate(const char* date) {
  char letter[3] = {};
  for (size_t i = 0; i < kDateColumns && date[i] != '\0'; ++i) {
    if (i >= 3) letter[i - 3] = date[i];
  }
  switch (letter[0]) {
    case 'J':
      if (letter[1] == 'a') return 0;
      if (letter[1] == 'u' && letter[2] == 'n') return 5;
      if (letter[1] == 'u' && letter[2] == 'l') return 6;
      return -1;
    case 'F': return 1;
    case 'M':
      if (letter[2] == 'r') return 2;
      if (letter[2] == 'y') return 4;
      return -1;
    case 'A':
      if (letter[1] == 'p') return 3;
      if (letter[1] == 'u') return 7;
      return -1;
    case 'S': return 8;
    case 'O': return 9;
    case 'N': return 10;
    case 'D': return 11;
    default: return -1;
  }
}

CalendarDate CalendarOf(const char* date, int32_t year) {
  CalendarDate calendar;
  int month = MonthOfDate(date);
  if (month < 0) return calendar;
  calendar.known = true;
  calendar.year = year;
  calendar.month = month + 1;
  calendar.day = static_cast<int>(LeadingNumber(date, 99));
  return calendar;
}

int64_t SecondsOfDateTime(const char* date, const char* time, int32_t year) {
  int month = MonthOfDate(date);
  // An unrecognised month counts as one fixed day.
  int64_t days = month >= 0 ? DaysOfMonthDay(date, month, year) : 0;
  return days * 86400 + ClockSeconds(time);
}

int64_t DayOfDate(const char* date, int32_t year) {
  DayOfDateMemo& last = LastDayOfDate;
  if (year == last.year && std::strncmp(date, last.date, kDateMax) == 0) {
    return last.day;
  }
  const int month = MonthOfDate(date);
  const int64_t day =
      month >= 0 ? DaysOfMonthDay(date, month, year) : kUndatedDay;
  CopyCut(last.date, kDateMax, date);
  last.year = year;
  last.day = day;
  return day;
}

int HourOfTime(const char* time) {
  if (!IsAsciiDigit(time[0]) || !IsAsciiDigit(time[1])) return -1;
  if (time[2] != ':' && time[2] != '\0') return -1;
  int hour = (time[0] - '0') * 10 + (time[1] - '0');
  return hour < kHoursPerDay ? hour : -1;
}

namespace {

// The usual on-line text, "h:mm:ss" or "hh:mm:ss": three runs of one or two
// digits, a ':' after each of the first two, then no further digit. Read
// straight into *seconds, which is what the scanner's reading gives for
// such a text; false for any other text, which that reading takes.
bool ReadPlainClock(std::string_view text, int64_t* seconds) {
  const char* at = text.data();
  const char* end = at + text.size();
  int64_t sum = 0;
  for (int part = 0; part < 3; ++part) {
    if (at == end || !IsAsciiDigit(*at)) return false;
    int64_t value = *at++ - '0';
    if (at != end && IsAsciiDigit(*at)) value = value * 10 + (*at++ - '0');
    if (at != end && IsAsciiDigit(*at)) return false;
    sum = sum * 60 + value;
    if (part < 2) {
      if (at == end || *at != ':') return false;
      ++at;
    }
  }
  *seconds = sum;
  return true;
}

}  // namespace

int64_t ClockSeconds(std::string_view text) {
  int64_t plain = 0;
  if (ReadPlainClock(text, &plain)) return plain;
  // The fields of "%d:%d:%d" read as the template scanner reads them: each
  // number after white space, with its sign, clamped to int32; a ':' right
  // after each of the first two; a field not reached stays 0. Read here
  // step by step, which costs half what a program run over every traffic
  // line's on-line text did.
  using namespace scan_reading;
  ScanInput in{text.data(), text.data() + text.size()};
  int32_t parts[3] = {};
  for (int32_t& part : parts) {
    if (&part != parts) {
      if (in.at == in.end || *in.at != ':') break;
      ++in.at;
    }
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ScanNumber(&in, &negative, &magnitude)) break;
    part = ClampedValue<int32_t>(negative, magnitude);
  }
  return int64_t{parts[0]} * 3600 + int64_t{parts[1]} * 60 + parts[2];
}

int64_t ClockSecondsOfBuffer(const char* text) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    // "h:mm:ss" is moved up one byte under a '0', which makes it
    // "0h:mm:ss" of the same value; the byte after the text read must be
    // no digit, as ReadPlainClock wants.
    uint64_t word;
    std::memcpy(&word, text, sizeof word);
    char after = text[8];
    if (text[1] == ':') {
      after = text[7];
      word = (word << 8) | '0';
    }
    // Digits become 0..9 and the colons 10; a byte of a digit's place
    // that is none is flagged in its own place, whatever the bytes below
    // it carry.
    const uint64_t values = word ^ (kOnes * '0');
    constexpr uint64_t kColons = 0x0000FF0000FF0000u;
    constexpr uint64_t kDigitHighs = kHighs & ~kColons;
    const bool plain =
        (values & kColons) == ((kOnes * 10) & kColons) &&
        ((values | (values + kOnes * 0x76)) & kDigitHighs) == 0 &&
        !IsAsciiDigit(after);
    if (plain) {
      // Each pair's tens times ten plus its units, in the pair's first byte.
      const uint64_t pairs = values * 10 + (values >> 8);
      return int64_t{static_cast<uint8_t>(pairs)} * 3600 +
             int64_t{static_cast<uint8_t>(pairs >> 24)} * 60 +
             static_cast<uint8_t>(pairs >> 48);
    }
  }
  return ClockSeconds(std::string_view(text));
}
