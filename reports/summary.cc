// The traffic summary (/s:) and the short traffic info (/i:): one walk over
// the address records in address order, then the overall sections.
#include "reports/summary.h"

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "reports/category_block.h"
#include "reports/format.h"
#include "reports/personal_files.h"
#include "reports/run_model.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

namespace {

// 75 hyphens.
constexpr char kInfoRule[] =
    "-------------------------------------"
    "--------------------------------------\n";

// The category indexes of the short info's own columns.
constexpr int kNetmail = 0;
constexpr int kArcmail = 1;
constexpr int kOtherFiles = 4;

}  // namespace

// "Traffic Summary from %s - %s to %s - %s\n" (or "Short Traffic Info from
// ...") and "Total Work Time: %d:%02d:%02d\n\n".
void WritePeriodHeader(PlatFile* stream, const char* title,
                       const ClockParts& workTime) {
  std::snprintf(ReportLine, kLineBufferSize, "%s from %s - %s to %s - %s\n",
                title, ReportPeriod.startDate, ReportPeriod.startTime,
                ReportPeriod.currentDate, ReportPeriod.currentTime);
  PlatWrite(stream, ReportLine);
  std::snprintf(ReportLine, kLineBufferSize,
                "Total Work Time: %lld:%02d:%02d\n\n",
                static_cast<long long>(workTime.hours), workTime.minutes,
                workTime.seconds);
  PlatWrite(stream, ReportLine);
}

void WriteSummaryReports() {
  const AddrStats* first = FirstAddrStats();
  if (first == nullptr) return;

  PlatConsoleWrite("\nProcessing summary info...\n");
  PlatConsoleWrite("Address:                     ");

  // Held here rather than allocated, so the overall sections can't be lost
  // to a memory shortage. Its address is empty.
  AddrStats overall{};
  int64_t workSeconds = ReportPeriod.endSeconds - ReportPeriod.startSeconds;
  ClockParts workTime = SplitSeconds(workSeconds);

  if (Settings.summaryStream != nullptr) {
    WritePeriodHeader(Settings.summaryStream, "Traffic Summary", workTime);
    PlatWrite(Settings.summaryStream, kEqualsLine);
  }
  if (Settings.infoStream != nullptr) {
    WritePeriodHeader(Settings.infoStream, "Short Traffic Info", workTime);
    PlatWrite(Settings.infoStream,
              "                Sessions   Netmail      Arcmail        Files"
              "        Total\n"
              "       Address  All/Fail    In/Out       In/Out       In/Out"
              "       In/Out\n");
    PlatWrite(Settings.infoStream, kInfoRule);
  }

  // A cursor of our own: CurrentStats stays where the log pass left it.
  for (const AddrStats* record = first; record != nullptr;
       record = record->next) {
    // "\b" x 20 and "% 20s": the space flag means nothing for %s.
    PlatConsolePrintf("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b%20s",
                      record->address);
    if (Settings.summaryStream != nullptr || PersonalList != nullptr) {
      if (Settings.summaryStream != nullptr) {
        std::snprintf(ReportLine, kLineBufferSize, "Address: %20s\n",
                      record->address);
        PlatWrite(Settings.summaryStream, ReportLine);
      }
      // The personal file of the whole address: the text may be cut.
      WriteCategoryBlockTo(Settings.summaryStream,
                           OpenPersonalBlock(record->key), *record,
                           TotalOnlineTime);
    }
    if (Settings.infoStream != nullptr) {
      std::snprintf(ReportLine, kLineBufferSize, "%14s  ", record->address);
      PlatWrite(Settings.infoStream, ReportLine);
      WriteShortInfoRow(Settings.infoStream, *record);
    }
    AddStatsInto(&overall, *record);
  }

  if (Settings.summaryStream != nullptr) {
    // The last address block ends with the same line: two stand together.
    PlatWrite(Settings.summaryStream, kEqualsLine);
    PlatWrite(Settings.summaryStream, "Summary traffic\n");
    // The overall block shows the run's on-line time against the work time.
    // It never goes into a personal file: its empty address would match a
    // listed address that reads as 0:0/0.0.
    overall.onlineSeconds = TotalOnlineTime;
    WriteCategoryBlock(Settings.summaryStream, overall, workSeconds,
                       /*personalCopy=*/false);
    WriteReportFooter(Settings.summaryStream);
  }
  if (Settings.infoStream != nullptr) {
    PlatWrite(Settings.infoStream, kInfoRule);
    PlatWrite(Settings.infoStream, "        Total:  ");
    WriteShortInfoRow(Settings.infoStream, overall);
    PlatWrite(Settings.infoStream, kInfoRule);
    WriteReportFooter(Settings.infoStream);
  }
  PlatConsoleWrite("\nProcessed.\n");
}

void WriteShortInfoRow(PlatFile* info, int32_t sessions,
                       int32_t abortedSessions,
                       const int64_t (&bytes)[2 * kCategoryCount]) {
  if (info == nullptr) return;
  // Cells are stored N in, N out, A in, A out, ...
  int64_t inbound = 0;
  int64_t outbound = 0;
  for (int c = 0; c < kCategoryCount; ++c) {
    inbound = AddBytes(inbound, bytes[2 * c]);
    outbound = AddBytes(outbound, bytes[2 * c + 1]);
  }
  // Each size text in a buffer of its own: the row needs all eight.
  char netIn[kSizeTextMax], netOut[kSizeTextMax];
  char arcIn[kSizeTextMax], arcOut[kSizeTextMax];
  char otherIn[kSizeTextMax], otherOut[kSizeTextMax];
  char totalIn[kSizeTextMax], totalOut[kSizeTextMax];
  auto size = [](char* out, int64_t count) {
    return FormatSize(out, static_cast<uint64_t>(count));
  };
  std::snprintf(ReportLine, kLineBufferSize,
                "%3d/%-3d  %5s/%-5s  %5s/%-5s  %5s/%-5s  %5s/%-5s\n",
                sessions, abortedSessions, size(netIn, bytes[2 * kNetmail]),
                size(netOut, bytes[2 * kNetmail + 1]),
                size(arcIn, bytes[2 * kArcmail]),
                size(arcOut, bytes[2 * kArcmail + 1]),
                size(otherIn, bytes[2 * kOtherFiles]),
                size(otherOut, bytes[2 * kOtherFiles + 1]),
                size(totalIn, inbound), size(totalOut, outbound));
  PlatWrite(info, ReportLine);
}

void WriteShortInfoRow(PlatFile* info, const AddrStats& record) {
  int64_t bytes[kTrafficCellCount];
  for (int i = 0; i < kTrafficCellCount; ++i) {
    bytes[i] = record.traffic[i].bytes;
  }
  WriteShortInfoRow(info, record.sessions, record.abortedSessions, bytes);
}
