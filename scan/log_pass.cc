// The one pass over the mailer log: sorts the lines into timed lines (handed
// to the dispatcher), date lines (the current date and year) and the rest,
// keeps the reporting period and shows the line counter on the console.
#include "scan/log_pass.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/cpu.h"
#include "platform/log_input.h"
#include "platform/platform.h"
#include "platform/run_failures.h"
#include "reports/files_list.h"
#include "reports/listed_rows.h"
#include "scan/block_pipeline.h"
#include "scan/dispatcher.h"
#include "scan/line_filter.h"
#include "scan/log_blocks.h"
#include "scan/log_time.h"
#include "scan/progress.h"
#include "settings/run_settings.h"
#include "stats/pass_counts.h"
#include "stats/run_totals.h"

int LogPassWorkers = -1;

namespace {

// ReportPeriod.currentYear until the first day or a date line gives one.
constexpr int32_t kYearNotSet = 0;

// Events of a block looked at ahead of the one taken.
constexpr size_t kPrefetchAhead = 8;

struct PassState {
  bool dateLineSeen = false;  // a date line since the last timed line
  // --from/--to: only the timed lines of those days count.
  bool chosenDays = false;
  // Every timed line is taken by TakeTimedLine: with --from/--to, and until
  // the reporting period has started. After that, without them, a timed
  // line whose date doesn't move only gives its time stamp.
  bool wholeTimedLines = true;
  bool counting = true;           // the latest timed line counts
  bool unplacedLine = false;      // a timed line came before any date
  char countedDate[kDateMax];     // the date, time and year of the last
  char countedTime[kTimeMax];     // timed line counted, the end of the
  int32_t countedYear = kYearNotSet;  // reporting period
};

// Settings.firstDay sets the date and year of the lines before the first
// date line; one that gives no real date is ignored as if it had not been
// given.
void TakeFirstDay() {
  int32_t year = 0;
  if (ReadFirstDay(Settings.firstDay, ReportPeriod.currentDate, &year)) {
    ReportPeriod.currentYear = year;
  }
}

void TakeDateLine(std::string_view line, PassState* pass) {
  // Cleared: the whole buffer becomes the current date, whose bytes past
  // the text the kept values of a date compare too.
  char date[kDateMax] = {};
  int32_t year = 0;
  if (!ReadDateLine(line, date, &year)) return;
  std::memcpy(ReportPeriod.currentDate, date, kDateMax);
  ReportPeriod.currentYear = year;
  pass->dateLineSeen = true;
}

// With --from/--to: whether the timed line just taken falls in the chosen
// days, which sets what the lines up to the next timed line count. A line
// whose date is not known (no date line or first day before it) falls in
// none.
bool CountTimedLine(PassState* pass) {
  int64_t day = DayKeyOfDate(ReportPeriod.currentDate, ReportPeriod.currentYear);
  if (ReportPeriod.currentYear == kYearNotSet || day < 0) {
    pass->unplacedLine = true;
    pass->counting = false;
  } else {
    pass->counting =
        (Settings.fromDay == kDayKeyNone || day >= Settings.fromDay) &&
        (Settings.toDay == kDayKeyNone || day <= Settings.toDay);
  }
  Session.counted = pass->counting;
  if (pass->counting) {
    std::memcpy(pass->countedDate, ReportPeriod.currentDate, kDateMax);
    std::memcpy(pass->countedTime, ReportPeriod.currentTime, kTimeMax);
    pass->countedYear = ReportPeriod.currentYear;
  }
  return pass->counting;
}

// With --from/--to the end of the period so far is that of a log with no
// lines: the date and time before the first line.
void StartChosenDays(PassState* pass) {
  std::memcpy(pass->countedDate, ReportPeriod.currentDate, kDateMax);
  std::memcpy(pass->countedTime, ReportPeriod.currentTime, kTimeMax);
  pass->countedYear = ReportPeriod.currentYear;
}

// With --from/--to the reporting period ends at the last line counted, or
// where a log with no lines ends when none was.
void EndChosenDays(PassState* pass) {
  std::memcpy(ReportPeriod.currentDate, pass->countedDate, kDateMax);
  std::memcpy(ReportPeriod.currentTime, pass->countedTime, kTimeMax);
  ReportPeriod.currentYear = pass->countedYear;
  Session.counted = true;
  if (pass->unplacedLine) {
    PlatErrorWrite(
        "Timed lines before any date line can't be placed in --from/--to: "
        "they are not counted\n");
  }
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
  if (dateMoves) AdvanceDate(ReportPeriod.currentDate, &ReportPeriod.currentYear);
  static_assert(sizeof event.stamp < kTimeMax);
  std::memcpy(time, event.stamp, sizeof event.stamp);  // zeros after it
  time[stamp.size()] = '\0';
  pass->dateLineSeen = false;
  if (pass->chosenDays && !CountTimedLine(pass)) return;
  if (!ReportPeriod.started) {
    std::memcpy(ReportPeriod.startDate, ReportPeriod.currentDate, kDateMax);
    std::memcpy(ReportPeriod.startTime, ReportPeriod.currentTime, kTimeMax);
    ReportPeriod.startSeconds =
        SecondsOfDateTime(ReportPeriod.startDate, ReportPeriod.startTime,
                          ReportPeriod.currentYear);
    ReportPeriod.startCalendar =
        CalendarOf(ReportPeriod.startDate, ReportPeriod.currentYear);
    ReportPeriod.started = true;
    pass->wholeTimedLines = pass->chosenDays;
  }
}

// A date line or a timed line that TakeTimedLine takes whole; out of line,
// so that the loop over the events keeps the few registers the common
// events need.
[[gnu::noinline]] void TakeEventWhole(const LineEvent& event, const char* data,
                                      PassState* pass) {
  if ((event.flags & kEventDate) != 0) {
    TakeDateLine(std::string_view(data + event.offset, event.size), pass);
  } else {
    TakeTimedLine(event, pass);
  }
}

// Takes the lines of an analysed block in order: each is counted after it
// is taken, and only the lines of its events need taking. The current time
// ends as the stamp of the block's last timed line. kFromWorker: another
// thread analysed the block, whose scans are asked for ahead.
template <bool kFromWorker>
void TakeLogBlock(const LogBlock& block, PassState* pass,
                  ProgressCounter* progress) {
  const char* data = block.data.get();
  const uint64_t firstLine = progress->reached;
  const LineEvent* event = block.events.data();
  const LineEvent* const end = event + block.events.size();
  const ScannedLine* scans = block.scans.data();
  char* time = ReportPeriod.currentTime;
  static_assert(sizeof event->stamp < kTimeMax);
  auto take = [&](const LineEvent& taken) {
    // The lines before this one are taken; it is counted after it is taken.
    progress->reached = firstLine + taken.lineIndex;
    const uint8_t flags = taken.flags;
    if ((flags & (kEventDate | kEventFirstTimed | kEventDateMoves)) != 0 ||
        pass->wholeTimedLines) {
      TakeEventWhole(taken, data, pass);
    } else {
      // A later timed line of the block whose date stays: its stamp is the
      // current time (zeros after it, as TakeTimedLine copies it). The date
      // line seen before the next block's first timed line is set at the
      // end of this block, which has a timed line.
      std::memcpy(time, taken.stamp, sizeof taken.stamp);
      time[taken.stampSize] = '\0';
    }
    if ((flags & kEventFound) != 0) {
      std::string_view text =
          MessageOf(std::string_view(data + taken.offset, taken.size));
      const ScannedLine* ahead =
          taken.ahead < 0 ? nullptr : &scans[static_cast<size_t>(taken.ahead)];
      DispatchScannedLine(text, taken.found, ahead);
    }
  };
  if constexpr (kFromWorker) {
    // A worker wrote the events and scans: asked for early, they arrive
    // from its cache while this thread works on the ones before. The read
    // of a later event's scan index asks for that event's line. The events
    // with one that far ahead are taken in a loop of their own, which
    // needn't test for it.
    const LineEvent* const asked =
        block.events.size() > kPrefetchAhead ? end - kPrefetchAhead : event;
    for (; event < asked; ++event) {
      const int32_t later = event[kPrefetchAhead].ahead;
      if (later >= 0) {
        // A scan is one cache line.
        PlatPrefetch(&scans[static_cast<size_t>(later)]);
      }
      take(*event);
    }
  }
  for (; event != end; ++event) take(*event);
  progress->reached = firstLine + block.lineCount;
  PassCounts.lines += block.lineCount;
  PassCounts.timedLines += block.timedLineCount;
  PassCounts.dateLines += block.dateLineCount;
  PlatConsoleReleaseHeldBack();
  if (block.hasTimedLine) {
    std::string_view last(data + block.lastTimedOffset, block.lastTimedSize);
    CopyCut(ReportPeriod.currentTime, kTimeMax, TimeStampOf(last));
    pass->dateLineSeen = block.dateAfterLastTimed;
  }
}

// The logs not read whole: a read that failed is "Can't read %s\n" on the
// console; damaged compressed data is one line on standard error,
// "Damaged log %s: %s; what came before it is counted\n". Each is a failure
// of the run. True when every log was read whole.
bool ReportUnreadLogs() {
  bool whole = true;
  for (size_t i = 0; i < Settings.logInputs.size(); ++i) {
    const LogInput* input = Settings.logInputs[i];
    const std::string& path =
        i < Settings.logPaths.size() ? Settings.logPaths[i] : "?";
    if (LogInputReadFailed(input)) {
      whole = false;
      PlatReportFailureOnOwnLine("Can't read ", path);
    }
    std::string_view damage = LogInputDamage(input);
    if (damage.empty()) continue;
    whole = false;
    PlatNoteFailure();
    PlatErrorWrite("Damaged log " +
                   (path == "-" ? std::string("standard input") : path) +
                   ": " + std::string(damage) +
                   "; what came before it is counted\n");
  }
  return whole;
}

}  // namespace

bool ScanLog() {
  PassState pass;
  pass.chosenDays =
      Settings.fromDay != kDayKeyNone || Settings.toDay != kDayKeyNone;
  pass.wholeTimedLines = pass.chosenDays || !ReportPeriod.started;
  TakeFirstDay();
  if (pass.chosenDays) StartChosenDays(&pass);
  PlatConsoleWrite("\nProcessing log...\n");
  PlatConsoleWrite("Line:         ");
  bool framed = Settings.fileTypeFilter[0] != '\0' &&
                Settings.filesListStream != nullptr;
  if (framed) {
    WriteFilesListHeading(Settings.filesListStream, Settings.fileTypeFilter);
  }
  PrepareDispatchTexts();
  BuildLineFilter();
  ProgressCounter progress;
  StartProgress(&progress);
  LogBlockReader reader;
  reader.inputs = Settings.logInputs.data();
  reader.inputCount = Settings.logInputs.size();
  size_t workers = LogPassWorkers >= 0 ? static_cast<size_t>(LogPassWorkers)
                                       : DefaultPipelineWorkers();
  // Out of memory in the pass unwinds through here: the held-back counts
  // are let go and the rows' threads end, so that the run can end in
  // order. On the normal path that is done already.
  struct PassEnd {
    ~PassEnd() {
      PlatConsoleHoldBack(nullptr, nullptr);
      FinishListedRows();
    }
  } passEnd;
  StartListedRows(Settings.filesListStream, Settings.csvStream);
  PlatConsoleHoldBack(CatchUp, &progress);
  // Without workers this thread analyses each block just before it takes
  // it: the scans are in its cache already.
  RunBlockPipeline(&reader, workers, pass.chosenDays,
                   [&](const LogBlock& block) {
    if (workers == 0) {
      TakeLogBlock<false>(block, &pass, &progress);
    } else {
      TakeLogBlock<true>(block, &pass, &progress);
    }
  });
  PlatConsoleHoldBack(nullptr, nullptr);
  FinishListedRows();
  FinishProgress(progress);
  if (pass.chosenDays) EndChosenDays(&pass);
  ReportPeriod.endSeconds =
      SecondsOfDateTime(ReportPeriod.currentDate, ReportPeriod.currentTime,
                        ReportPeriod.currentYear);
  ReportPeriod.endCalendar =
      CalendarOf(ReportPeriod.currentDate, ReportPeriod.currentYear);
  PlatConsoleWrite("\nProcessed.\n");
  bool whole = ReportUnreadLogs();
  if (framed) {
    WriteFilesListFooter(Settings.filesListStream);
    WriteFilesListPeriod(Settings.filesListStream);
  }
  return whole;
}

