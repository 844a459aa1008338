// The one pass over the mailer log: sorts the lines into timed lines (handed
// to the dispatcher), date lines (the current date and year) and the rest,
// keeps the reporting period and shows the line counter on the console.
#include "scan/log_pass.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/csv_row.h"
#include "reports/files_list.h"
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

// Events of a block looked at ahead of the one taken.
constexpr size_t kPrefetchAhead = 8;

struct PassState {
  bool dateLineSeen = false;  // a date line since the last timed line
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
  char date[kDateMax];
  int32_t year = 0;
  if (!ReadDateLine(line, date, &year)) return;
  std::memcpy(ReportPeriod.currentDate, date, kDateMax);
  ReportPeriod.currentYear = year;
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
  if (dateMoves) AdvanceDate(ReportPeriod.currentDate, &ReportPeriod.currentYear);
  static_assert(sizeof event.stamp < kTimeMax);
  std::memcpy(time, event.stamp, sizeof event.stamp);  // zeros after it
  time[stamp.size()] = '\0';
  pass->dateLineSeen = false;
  if (!ReportPeriod.started) {
    std::memcpy(ReportPeriod.startDate, ReportPeriod.currentDate, kDateMax);
    std::memcpy(ReportPeriod.startTime, ReportPeriod.currentTime, kTimeMax);
    ReportPeriod.startSeconds =
        SecondsOfDateTime(ReportPeriod.startDate, ReportPeriod.startTime,
                          ReportPeriod.currentYear);
    ReportPeriod.startCalendar =
        CalendarOf(ReportPeriod.startDate, ReportPeriod.currentYear);
    ReportPeriod.started = true;
  }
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

}  // namespace

void ScanLog() {
  PassState pass;
  TakeFirstDay();
  PlatConsoleWrite("\nProcessing log...\n");
  PlatConsoleWrite("Line:         ");
  bool framed = Settings.fileTypeFilter[0] != '\0' &&
                Settings.filesListStream != nullptr;
  if (framed) {
    WriteFilesListHeading(Settings.filesListStream, Settings.fileTypeFilter);
  }
  if (Settings.csvStream != nullptr) WriteCsvHeader(Settings.csvStream);
  PrepareDispatchTexts();
  BuildLineFilter();
  ProgressCounter progress;
  StartProgress(&progress);
  LogBlockReader reader;
  reader.file = Settings.logStream;
  size_t workers = LogPassWorkers >= 0 ? static_cast<size_t>(LogPassWorkers)
                                       : DefaultPipelineWorkers();
  // Out of memory in the pass unwinds through here: the held-back counts
  // are let go, so that the run can end in order. On the normal path that
  // is done already.
  struct PassEnd {
    ~PassEnd() { PlatConsoleHoldBack(nullptr, nullptr); }
  } passEnd;
  PlatConsoleHoldBack(CatchUp, &progress);
  RunBlockPipeline(&reader, workers, [&](const LogBlock& block) {
    TakeLogBlock(block, &pass, &progress);
  });
  PlatConsoleHoldBack(nullptr, nullptr);
  FinishProgress(progress);
  ReportPeriod.endSeconds =
      SecondsOfDateTime(ReportPeriod.currentDate, ReportPeriod.currentTime,
                        ReportPeriod.currentYear);
  ReportPeriod.endCalendar =
      CalendarOf(ReportPeriod.currentDate, ReportPeriod.currentYear);
  PlatConsoleWrite("\nProcessed.\n");
  if (framed) {
    WriteFilesListFooter(Settings.filesListStream);
    WriteFilesListPeriod(Settings.filesListStream);
  }
}

