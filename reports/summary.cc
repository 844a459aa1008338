// The traffic summary (/s:) and the short traffic info (/i:): one walk over
// the address records in address order, then the overall sections.
#include "reports/summary.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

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

// The console's progress: twenty backspaces and the address in 20 columns.
constexpr std::string_view kBackspaces =
    "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b";
constexpr size_t kProgressTextMax = 20 + kAddressMax;
// "Address: " and the address in 20 columns, with its line end.
constexpr size_t kAddressLineMax = 9 + kAddressMax + 1;
static_assert(kAddressMax <= 20);

// Ends the line formatted from line to end (without its "\n"): in the
// stream's buffer when line is the room PlatLineRoom gave, else written
// from the caller's buffer, which has a byte of room past end.
void EndLine(PlatFile* stream, const char* room, char* line, char* end) {
  auto used = static_cast<size_t>(end - line);
  if (room != nullptr) {
    PlatEndLineInRoom(stream, used);
    return;
  }
  *end = '\n';
  PlatWriteLine(stream, std::string_view(line, used + 1));
}

// lead, then the short-info row of the counts, as one line to info (nothing
// when it is null). The row is written by hand: a summary has one for each
// of the thousands of addresses a log may have.
void WriteInfoLine(PlatFile* info, std::string_view lead, int32_t sessions,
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
  const int64_t pairs[4][2] = {
      {bytes[2 * kNetmail], bytes[2 * kNetmail + 1]},
      {bytes[2 * kArcmail], bytes[2 * kArcmail + 1]},
      {bytes[2 * kOtherFiles], bytes[2 * kOtherFiles + 1]},
      {inbound, outbound},
  };
  // The lead (an address in 14 columns or a label), two counts and four
  // pairs of size texts, and the line end. The callers' leads have at most
  // 21 characters; a longer one would be cut here, to fit the line.
  constexpr size_t kLeadMax = kAddressMax + 16;
  constexpr size_t kInfoLineMax =
      kLeadMax + 2 * kNumberTextMax + 8 * (kSizeTextMax + 2);
  // Formatted in the stream's buffer where it has room, without a copy.
  char ownLine[kInfoLineMax + 1];
  char* room = PlatLineRoom(info, kInfoLineMax);
  char* line = room != nullptr ? room : ownLine;
  // "%3d/%-3d  %5s/%-5s  %5s/%-5s  %5s/%-5s  %5s/%-5s\n"
  char* at = PutText(line, lead.substr(0, kLeadMax));
  char digits[kNumberTextMax];
  at = PutNumberRight(at, sessions, 3);
  *at++ = '/';
  at = PutLeft(at, NumberText(abortedSessions, false, digits), 3);
  // Each size field has room for the blanks a BlankedSize writes past it.
  static_assert(BlankedSize::kMove <= kSizeTextMax + 2);
  BlankedSize size;
  for (const auto& pair : pairs) {
    at = PutText(at, "  ");
    MakeBlankedSize(&size, static_cast<uint64_t>(pair[0]));
    at = PutSizeRight(at, size, 5);
    *at++ = '/';
    MakeBlankedSize(&size, static_cast<uint64_t>(pair[1]));
    at = PutSizeLeft(at, size, 5);
  }
  EndLine(info, room, line, at);
}

// The same with the counts of a record.
void WriteInfoLine(PlatFile* info, std::string_view lead,
                   const AddrStats& record) {
  int64_t bytes[kTrafficCellCount];
  for (int i = 0; i < kTrafficCellCount; ++i) {
    bytes[i] = record.traffic[i].bytes;
  }
  WriteInfoLine(info, lead, record.sessions, record.abortedSessions, bytes);
}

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
    std::string_view address(record->address);
    // "\b" x 20 and "% 20s": the space flag means nothing for %s.
    char progress[kProgressTextMax];
    char* end = PutRight(PutText(progress, kBackspaces), address, 20);
    PlatConsoleWrite(
        std::string_view(progress, static_cast<size_t>(end - progress)));
    if (Settings.summaryStream != nullptr || PersonalList != nullptr) {
      if (Settings.summaryStream != nullptr) {
        // "Address: %20s\n", in the stream's buffer where it has room.
        char ownLine[kAddressLineMax];
        char* room = PlatLineRoom(Settings.summaryStream, kAddressLineMax);
        char* line = room != nullptr ? room : ownLine;
        char* at = PutRight(PutText(line, "Address: "), address, 20);
        EndLine(Settings.summaryStream, room, line, at);
      }
      // The personal file of the whole address: the text may be cut.
      WriteCategoryBlockTo(Settings.summaryStream,
                           OpenPersonalBlock(record->key), *record,
                           TotalOnlineTime);
    }
    if (Settings.infoStream != nullptr) {
      // "%14s  " and the row, as one line.
      char lead[kAddressMax + 16];
      size_t leadSize = static_cast<size_t>(
          PutText(PutRight(lead, address, 14), "  ") - lead);
      WriteInfoLine(Settings.infoStream, std::string_view(lead, leadSize),
                    *record);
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
    WriteInfoLine(Settings.infoStream, "        Total:  ", overall);
    PlatWrite(Settings.infoStream, kInfoRule);
    WriteReportFooter(Settings.infoStream);
  }
  PlatConsoleWrite("\nProcessed.\n");
}

void WriteShortInfoRow(PlatFile* info, int32_t sessions,
                       int32_t abortedSessions,
                       const int64_t (&bytes)[2 * kCategoryCount]) {
  WriteInfoLine(info, {}, sessions, abortedSessions, bytes);
}

void WriteShortInfoRow(PlatFile* info, const AddrStats& record) {
  WriteInfoLine(info, {}, record);
}
