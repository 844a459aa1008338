// The one pass over the mailer log: sorts the lines into timed lines (handed
// to the dispatcher), date lines (the current date and year) and the rest,
// keeps the reporting period and shows the line counter on the console.
#include "scan/log_pass.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "settings/run_settings.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/format.h"
#include "scan/block_pipeline.h"
#include "scan/dispatcher.h"
#include "scan/files_list.h"
#include "scan/line_filter.h"
#include "scan/log_blocks.h"
#include "scan/transfer_recorder.h"
#include "templates/template_scan.h"

ReportPeriodRecord ReportPeriod;
int LogPassWorkers = -1;
FileTotalsRecord FileTotals;

namespace {

constexpr char kUnknownDate[] = "?? ???";
constexpr char kUnknownTime[] = "??:??:??";
constexpr char kMidnight[] = "00:00:00";

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                         "May", "Jun", "Jul", "Aug",
                                         "Sep", "Oct", "Nov", "Dec"};
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};

// The value of currentYear until Settings.firstDay or a date line gives one. Only a
// recognised date ever uses its year, and a date is recognised only after
// one of those two has set the year as well, so this value never shows.
constexpr int32_t kYearNotSet = 0;
// Longer digit runs in a year saturate here: far from the int32 limit, and
// still exact in the day arithmetic of SecondsOfDateTime.
constexpr int32_t kYearMax = 9999999;

// Columns of a log line.
constexpr size_t kDateColumn = 12;       // start of a date line's date
constexpr size_t kDateColumns = 6;       // "08 Mar"
constexpr size_t kYearColumnShort = 18;  // year after a one-digit day
constexpr size_t kYearColumnLong = 19;   // year after a two-digit day

// Events of a block looked at ahead of the one taken.
constexpr size_t kPrefetchAhead = 8;
// On a terminal the line counter is written at most 25 times a second.
constexpr int64_t kTerminalRefreshMs = 40;
// On a terminal the clock is read once per this many lines.
constexpr uint64_t kClockCheckLines = 256;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysOfMonth(int month, int32_t year) {
  return month == 1 && IsLeapYear(year) ? 29 : kDaysInMonth[month];
}

// The digits at the start of text, saturating at limit; 0 without digits.
int64_t LeadingNumber(std::string_view text, int64_t limit) {
  int64_t value = 0;
  for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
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

void CopyText(char* to, size_t capacity, std::string_view from) {
  size_t size = from.size() < capacity - 1 ? from.size() : capacity - 1;
  from.copy(to, size);
  to[size] = '\0';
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

struct PassState {
  int32_t currentYear = kYearNotSet;
  bool dateLineSeen = false;  // a date line since the last timed line
};

// Settings.firstDay "dd/mm/yy" sets the date and year of the lines before the first
// date line. One that gives no real date is ignored as if it had not been
// given: a negative yy is no year, the day must exist in its month.
void TakeFirstDay(PassState* pass) {
  if (Settings.firstDay[0] == '?') return;
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
  const ScanField fields[] = {ScanInt(&day), ScanInt(&month), ScanInt(&year)};
  if (ScanTemplate(Settings.firstDay, "%d/%d/%d", fields, 3) != 3) return;
  if (month < 1 || month > 12 || year < 0) return;
  int64_t fullYear = year < 90 ? year + 2000LL : year + 1900LL;
  if (fullYear > kYearMax) return;
  if (day < 1 || day > DaysOfMonth(month - 1, static_cast<int32_t>(fullYear))) {
    return;
  }
  FormatDate(ReportPeriod.currentDate, day, month - 1);
  pass->currentYear = static_cast<int32_t>(fullYear);
}

// A date line gives a real date: a one- or two-digit day at column 12, a
// blank, month letters that MonthOfDate knows, a year of digits at the year
// column and a day that the month has. Anything else gives none.
bool ReadDateLine(std::string_view line, char* date, int32_t* year) {
  if (line.size() <= kDateColumn) return false;
  CopyText(date, kDateMax, line.substr(kDateColumn, kDateColumns));
  if (!IsDigit(date[0])) return false;
  size_t yearColumn = PadDay(date) ? kYearColumnShort : kYearColumnLong;
  date[kDateColumns] = '\0';
  if (!IsDigit(date[1]) || date[2] != ' ') return false;
  int month = MonthOfDate(date);
  if (month < 0) return false;
  if (line.size() <= yearColumn || !IsDigit(line[yearColumn])) return false;
  *year = static_cast<int32_t>(LeadingNumber(line.substr(yearColumn), kYearMax));
  int day = (date[0] - '0') * 10 + (date[1] - '0');
  return day >= 1 && day <= DaysOfMonth(month, *year);
}

void TakeDateLine(std::string_view line, PassState* pass) {
  char date[kDateMax];
  int32_t year = 0;
  if (!ReadDateLine(line, date, &year)) return;
  std::memcpy(ReportPeriod.currentDate, date, kDateColumns + 1);
  pass->currentYear = year;
  pass->dateLineSeen = true;
}

// The time stamp of a timed line becomes the current time, without the
// line end of a line that short: a line end in the time would lengthen the
// period line and overwrite the heading of the files list. A time less than
// the one before it, with no date line between, moves the date on: for the
// first timed line of a block the pass compares, for the later ones the
// analysis did.
void TakeTimedLine(const LineEvent& event, PassState* pass) {
  char* time = ReportPeriod.currentTime;
  std::string_view stamp(event.stamp, event.stampSize);
  bool dateMoves = (event.flags & kEventDateMoves) != 0;
  if ((event.flags & kEventFirstTimed) != 0) {
    dateMoves = !pass->dateLineSeen && std::string_view(time) > stamp;
  }
  if (dateMoves) AdvanceDate(ReportPeriod.currentDate, &pass->currentYear);
  static_assert(sizeof event.stamp < kTimeMax);
  std::memcpy(time, event.stamp, sizeof event.stamp);  // zeros after it
  time[stamp.size()] = '\0';
  pass->dateLineSeen = false;
  if (!ReportPeriod.started) {
    std::memcpy(ReportPeriod.startDate, ReportPeriod.currentDate, kDateMax);
    std::memcpy(ReportPeriod.startTime, ReportPeriod.currentTime, kTimeMax);
    ReportPeriod.startSeconds = SecondsOfDateTime(
        ReportPeriod.startDate, ReportPeriod.startTime, pass->currentYear);
    ReportPeriod.started = true;
  }
}

// The line counter on the console, with its refresh on a terminal. The
// counts are held back (PlatConsoleHoldBack) and written up to the lines the
// pass has reached at the end of each block, or before any other console
// text. The counter text is one line ahead of the counts written.
struct ProgressCounter {
  LineCounterText next;     // the count the next line shows
  uint64_t lines = 0;       // lines counted on the console
  uint64_t reached = 0;     // lines the pass has taken
  bool terminal = false;
  uint64_t shownLines = 0;  // the count the console shows
  int64_t shownAt = 0;      // when it was written (terminal only)
};

void StartProgress(ProgressCounter* progress) {
  StartLineCounter(&progress->next, 1);
  progress->terminal = PlatConsoleIsTerminal();
  progress->shownAt = std::numeric_limits<int64_t>::min() / 2;
}

void ShowCounter(const LineCounterText& counter) {
  PlatConsoleWrite(LineCounterView(counter));
}

// Shows the counts of the next lines. From 10 up to eight digits a count
// has sixteen bytes, and the counts until its last two digits turn over
// differ in those two only: such a run is written as copies of one text,
// straight into the console buffer.
void ShowCounts(LineCounterText* next, uint64_t lines) {
  constexpr size_t kShown = 2 * kLineCounterColumns;
  constexpr size_t kRunMax = 100;
  char* lastTwo = &next->text[sizeof next->text - 2];
  while (lines > 0) {
    std::string_view shown = LineCounterView(*next);
    char* out = nullptr;
    if (shown.size() != kShown || !IsDigit(lastTwo[0]) ||
        !PlatConsoleReserve(kShown * kRunMax, &out)) {
      ShowCounter(*next);
      IncrementLineCounter(next);
      --lines;
      continue;
    }
    // A local copy, so that the stores into the buffer can't change it.
    char text[kShown];
    std::memcpy(text, shown.data(), kShown);
    const uint64_t first = static_cast<uint64_t>(lastTwo[0] - '0') * 10 +
                           static_cast<uint64_t>(lastTwo[1] - '0');
    uint64_t run = kRunMax - first;
    if (run > lines) run = lines;
    for (uint64_t i = 0; i < run; ++i) {
      std::memcpy(out + i * kShown, text, kShown);
      std::memcpy(out + i * kShown + kShown - 2, kDigitPairs.text[first + i], 2);
    }
    PlatConsoleCommit(run * kShown);
    std::memcpy(lastTwo, kDigitPairs.text[first + run - 1], 2);
    IncrementLineCounter(next);
    lines -= run;
  }
}

// A terminal gets the count at most once per refresh interval, the clock
// read once per kClockCheckLines lines; a person watches it, so each refresh
// reaches the screen at once.
void RefreshTerminal(ProgressCounter* progress, uint64_t before) {
  if (before != 0 && before / kClockCheckLines ==
                         progress->lines / kClockCheckLines) {
    return;
  }
  int64_t now = PlatMilliseconds();
  if (now - progress->shownAt < kTerminalRefreshMs) return;
  progress->shownAt = now;
  LineCounterText shown;
  StartLineCounter(&shown, progress->lines);
  PlatConsoleWrite(LineCounterView(shown));
  PlatConsoleFlush();
  progress->shownLines = progress->lines;
}

// Counts lines; a file or a pipe gets every count.
void CountLines(ProgressCounter* progress, uint64_t lines) {
  if (lines == 0) return;
  uint64_t before = progress->lines;
  progress->lines += lines;
  if (progress->terminal) {
    RefreshTerminal(progress, before);
    return;
  }
  ShowCounts(&progress->next, lines);
  progress->shownLines = progress->lines;
}

// Counts the lines the pass has reached: the write of the held-back output.
void CatchUp(void* context) {
  ProgressCounter* progress = static_cast<ProgressCounter*>(context);
  CountLines(progress, progress->reached - progress->lines);
}

void FinishProgress(const ProgressCounter& progress) {
  if (progress.shownLines == progress.lines) return;
  LineCounterText last;
  StartLineCounter(&last, progress.lines);
  PlatConsoleWrite(LineCounterView(last));
}

// Takes the lines of an analysed block in order: each is counted after it
// is taken, and only the lines of its events need taking. The current time
// ends as the stamp of the block's last timed line.
void TakeLogBlock(const LogBlock& block, PassState* pass,
                  ProgressCounter* progress) {
  const char* data = block.data.get();
  const uint64_t firstLine = progress->reached;
  const LineEvent* events = block.events.data();
  const size_t eventCount = block.events.size();
  for (size_t i = 0; i < eventCount; ++i) {
    const LineEvent& event = events[i];
    // A worker wrote the events and scans: asked for early, they arrive
    // from its cache while this thread works on the ones before.
    if (i + kPrefetchAhead < eventCount) {
      PlatPrefetch(&events[i + kPrefetchAhead]);
      int32_t ahead = events[i + kPrefetchAhead].ahead;
      if (ahead >= 0) {
        // A scan spans two cache lines; both are asked for.
        const char* scan = reinterpret_cast<const char*>(
            &block.scans[static_cast<size_t>(ahead)]);
        PlatPrefetch(scan);
        PlatPrefetch(scan + sizeof(ScannedLine) - 1);
      }
    }
    // The lines before this one are taken; it is counted after it is taken.
    progress->reached = firstLine + event.lineIndex;
    std::string_view line(data + event.offset, event.size);
    if ((event.flags & kEventDate) != 0) {
      TakeDateLine(line, pass);
    } else {
      TakeTimedLine(event, pass);
    }
    if ((event.flags & kEventFound) != 0) {
      std::string_view text = MessageOf(line);
      const ScannedLine* ahead =
          event.ahead < 0 ? nullptr : &block.scans[static_cast<size_t>(event.ahead)];
      DispatchScannedLine(text, event.found, ahead, ReportLine,
                          ReportPeriod.currentDate, ReportPeriod.currentTime);
    }
  }
  progress->reached = firstLine + block.lineCount;
  PlatConsoleReleaseHeldBack();
  if (block.hasTimedLine) {
    std::string_view last(data + block.lastTimedOffset, block.lastTimedSize);
    CopyText(ReportPeriod.currentTime, kTimeMax, TimeStampOf(last));
    pass->dateLineSeen = block.dateAfterLastTimed;
  }
}

}  // namespace

bool DateLineGivesDate(std::string_view line) {
  char date[kDateMax];
  int32_t year = 0;
  return ReadDateLine(line, date, &year);
}

void ResetLogPass() {
  std::strcpy(ReportPeriod.startDate, kUnknownDate);
  std::strcpy(ReportPeriod.startTime, kUnknownTime);
  std::strcpy(ReportPeriod.currentDate, kUnknownDate);
  std::strcpy(ReportPeriod.currentTime, kMidnight);
  ReportPeriod.started = false;
  ReportPeriod.startSeconds = 0;
  ReportPeriod.endSeconds = 0;
  FileTotals = FileTotalsRecord{};
  ReportLine[0] = '\0';
}

void ScanLog() {
  PassState pass;
  TakeFirstDay(&pass);
  PlatConsoleWrite("\nProcessing log...\n");
  PlatConsoleWrite("Line:         ");
  bool framed = Settings.fileTypeFilter[0] != '\0' && Settings.filesListStream != nullptr;
  if (framed) WriteFilesListHeading();
  PrepareDispatchTexts();
  BuildLineFilter();
  ProgressCounter progress;
  StartProgress(&progress);
  LogBlockReader reader;
  reader.file = Settings.logStream;
  size_t workers = LogPassWorkers >= 0 ? static_cast<size_t>(LogPassWorkers)
                                       : DefaultPipelineWorkers();
  StartTransferRecorder(workers > 0);
  PlatConsoleHoldBack(CatchUp, &progress);
  RunBlockPipeline(&reader, workers, [&](const LogBlock& block) {
    TakeLogBlock(block, &pass, &progress);
  });
  PlatConsoleHoldBack(nullptr, nullptr);
  FinishTransferRecorder();
  FinishProgress(progress);
  ReportPeriod.endSeconds =
      SecondsOfDateTime(ReportPeriod.currentDate, ReportPeriod.currentTime,
                        pass.currentYear);
  PlatConsoleWrite("\nProcessed.\n");
  if (framed) {
    WriteFilesListFooter();
    WriteFilesListPeriod();
  }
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

int64_t SecondsOfDateTime(const char* date, const char* time, int32_t year) {
  int month = MonthOfDate(date);
  int64_t days = 0;  // an unrecognised month counts as one fixed day
  if (month >= 0) {
    days = DaysFromCivil(year, month + 1, 1) + LeadingNumber(date, 99) - 1;
  }
  return days * 86400 + ClockSeconds(time);
}

int64_t ClockSeconds(std::string_view text) {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  const ScanField fields[] = {ScanInt(&hours), ScanInt(&minutes),
                              ScanInt(&seconds)};
  ScanTemplate(text, "%d:%d:%d", fields, 3);
  return int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
}

void StartLineCounter(LineCounterText* counter, uint64_t count) {
  char* text = counter->text;
  size_t end = sizeof counter->text;
  std::memset(text, '\b', end);
  std::memset(text + end - kLineCounterColumns, ' ', kLineCounterColumns);
  size_t first = end;
  for (; count != 0 && first > kLineCounterColumns; count /= 10) {
    text[--first] = static_cast<char>('0' + count % 10);
  }
  size_t shown = end - first > kLineCounterColumns ? end - first
                                                   : kLineCounterColumns;
  counter->start = end - shown - kLineCounterColumns;
}

void IncrementLineCounter(LineCounterText* counter) {
  char* text = counter->text;
  for (size_t i = sizeof counter->text; i-- > 0;) {
    if (text[i] == '9') {
      text[i] = '0';
      continue;
    }
    if (IsDigit(text[i])) {
      ++text[i];
      return;
    }
    // A new leading digit; past eight digits it takes the place of the last
    // backspace, and the backspaces start one byte earlier.
    text[i] = '1';
    if (i < counter->start + kLineCounterColumns &&
        i >= kLineCounterColumns) {
      counter->start = i - kLineCounterColumns;
    }
    return;
  }
}

std::string_view LineCounterView(const LineCounterText& counter) {
  return std::string_view(counter.text + counter.start,
                          sizeof counter.text - counter.start);
}
