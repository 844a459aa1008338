// The line counter of the console during the log pass: on a file or a pipe
// every count, on a terminal a refresh at most every 40 ms.
#ifndef KORVATH_SCAN_PROGRESS_H_
#define KORVATH_SCAN_PROGRESS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The texts of a run of counts that differ in their last two digits alone,
// eight backspaces and eight columns each: texts[i] is the count whose last
// two digits are i. Kept from one run to the next, which changes only the
// columns that differ, most often the hundreds digit alone: a run is then
// written as one copy.
struct CounterRun {
  static constexpr size_t kShown = 2 * kLineCounterColumns;
  static constexpr size_t kCounts = 100;
  char texts[kCounts][kShown];
  bool made = false;
};

// The line counter on the console, with its refresh on a terminal. The
// counts are held back (PlatConsoleHoldBack) and written up to the lines the
// pass has reached at the end of each block, or before any other console
// text. The counter text is one line ahead of the counts written.
struct ProgressCounter {
  LineCounterText next;     // the count the next line shows
  CounterRun run;           // the run of counts next written in one copy
  uint64_t lines = 0;       // lines counted on the console
  uint64_t reached = 0;     // lines the pass has taken
  bool terminal = false;
  uint64_t shownLines = 0;  // the count the console shows
  int64_t shownAt = 0;      // when it was written (terminal only)
};

// Starts at line 1 and asks the console whether it is a terminal.
void StartProgress(ProgressCounter* progress);
// Counts lines; a file or a pipe gets every count.
void CountLines(ProgressCounter* progress, uint64_t lines);
// Counts the lines the pass has reached (progress->reached): the write of
// the held-back output, with a ProgressCounter as context.
void CatchUp(void* context);
// Shows the last count when the console does not show it yet.
void FinishProgress(const ProgressCounter& progress);

#endif  // KORVATH_SCAN_PROGRESS_H_
