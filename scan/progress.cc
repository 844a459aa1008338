// The line counter of the console during the log pass.
#include "scan/progress.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "reports/format.h"

namespace {

// On a terminal the line counter is written at most 25 times a second.
constexpr int64_t kTerminalRefreshMs = 40;
// On a terminal the clock is read once per this many lines.
constexpr uint64_t kClockCheckLines = 256;

void ShowCounter(const LineCounterText& counter) {
  PlatConsoleWrite(LineCounterView(counter));
}

// Makes run hold the counts of the run of shown, a count of kShown bytes:
// the bytes before its last two digits are set in the columns where they
// differ from the run before.
void PrepareRun(CounterRun* run, const char* shown) {
  constexpr size_t kHead = CounterRun::kShown - 2;
  if (!run->made) {
    for (size_t i = 0; i < CounterRun::kCounts; ++i) {
      std::memcpy(run->texts[i], shown, kHead);
      std::memcpy(run->texts[i] + kHead, kDigitPairs.text[i], 2);
    }
    run->made = true;
    return;
  }
  // Most runs differ from the one before in the hundreds digit alone:
  // the head is compared in two overlapping words first, and the columns
  // one by one only where it differs.
  static_assert(kHead > sizeof(uint64_t) && kHead <= 2 * sizeof(uint64_t));
  constexpr size_t kSecondWord = kHead - sizeof(uint64_t);
  uint64_t kept[2];
  uint64_t wanted[2];
  std::memcpy(&kept[0], run->texts[0], sizeof kept[0]);
  std::memcpy(&kept[1], run->texts[0] + kSecondWord, sizeof kept[1]);
  std::memcpy(&wanted[0], shown, sizeof wanted[0]);
  std::memcpy(&wanted[1], shown + kSecondWord, sizeof wanted[1]);
  const size_t firstColumn = kept[0] != wanted[0] ? 0 : sizeof(uint64_t);
  if (firstColumn != 0 && kept[1] == wanted[1]) return;
  for (size_t column = firstColumn; column < kHead; ++column) {
    const char byte = shown[column];
    if (run->texts[0][column] == byte) continue;
    // Ten stores a step: the loop's own steps would cost more than them.
    for (size_t i = 0; i < CounterRun::kCounts; i += 10) {
      for (size_t j = 0; j < 10; ++j) run->texts[i + j][column] = byte;
    }
  }
}

// Shows the counts of the next lines. From 10 up to eight digits a count
// has sixteen bytes, and the counts until its last two digits turn over
// differ in those two only: such a run is copied from the run's texts
// straight into the console buffer.
void ShowCounts(LineCounterText* next, CounterRun* counts, uint64_t lines) {
  constexpr size_t kShown = CounterRun::kShown;
  constexpr size_t kRunMax = CounterRun::kCounts;
  char* lastTwo = &next->text[sizeof next->text - 2];
  while (lines > 0) {
    std::string_view shown = LineCounterView(*next);
    char* out = nullptr;
    if (shown.size() != kShown || !IsAsciiDigit(lastTwo[0]) ||
        !PlatConsoleReserve(kShown * kRunMax, &out)) {
      ShowCounter(*next);
      IncrementLineCounter(next);
      --lines;
      continue;
    }
    PrepareRun(counts, shown.data());
    const uint64_t first = static_cast<uint64_t>(lastTwo[0] - '0') * 10 +
                           static_cast<uint64_t>(lastTwo[1] - '0');
    uint64_t run = kRunMax - first;
    if (run > lines) run = lines;
    std::memcpy(out, counts->texts[first], run * kShown);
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

}  // namespace

void StartProgress(ProgressCounter* progress) {
  StartLineCounter(&progress->next, 1);
  progress->terminal = PlatConsoleIsTerminal();
  progress->shownAt = std::numeric_limits<int64_t>::min() / 2;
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
  ShowCounts(&progress->next, &progress->run, lines);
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
    if (IsAsciiDigit(text[i])) {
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
