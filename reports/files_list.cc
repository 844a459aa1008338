// The frame of the files list: the heading with its placeholder line before
// the first row, the totals, averages and footer after the last one, and the
// period line written over the placeholder.
#include "reports/files_list.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform.h"
#include "reports/format.h"
#include "settings/run_settings.h"
#include "stats/run_totals.h"

namespace {

// 58 blanks: with its CR LF exactly the 60 bytes of the period line and the
// empty line after it.
constexpr char kPlaceholder[] =
    "                                                          \n";
constexpr char kColumnHeader[] =
    "  Date     Time              Address            File       Size   CPS\n";
constexpr char kRule[] =
    "---------------------------------------------------------------------\n";
constexpr char kTotalsRule[] =
    "                                -----------------------------\n";

// bytes / seconds truncated toward zero; 0 without seconds, clamped to the
// int32 range.
int32_t AverageCps(int64_t bytes, double seconds) {
  if (seconds == 0.0) return 0;
  double average = std::trunc(static_cast<double>(bytes) / seconds);
  if (std::isnan(average)) return 0;
  if (average >= std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (average <= std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(average);
}

void WriteReportLine(PlatFile* stream) { PlatWrite(stream, ReportLine); }

}  // namespace

void WriteFilesListHeading(PlatFile* stream, const char* filter) {
  PlatWrite(stream, kPlaceholder);
  WriteFileCategoriesLine(filter, std::strlen(filter), stream);
  PlatWrite(stream, "\n");
  PlatWrite(stream, kColumnHeader);
  PlatWrite(stream, kRule);
}

void WriteFilesListFooter(PlatFile* stream) {
  const TrafficCell& in = FileTotals.inbound;
  const TrafficCell& out = FileTotals.outbound;
  PlatWrite(stream, kRule);

  PlatWrite(stream,
            "Total files in categories found:    Total      Sent  Received\n");
  PlatWrite(stream, kTotalsRule);
  // "                                %9ld %9ld %9ld\n\n"
  std::snprintf(ReportLine, kLineBufferSize,
                "                                %9" PRId64 " %9" PRId32
                " %9" PRId32 "\n\n",
                int64_t{in.files} + out.files, out.files, in.files);
  WriteReportLine(stream);

  PlatWrite(stream,
            "Total traffic in categories    :    Total      Sent  Received\n");
  PlatWrite(stream, kTotalsRule);
  char total[kSizeTextMax];
  char sent[kSizeTextMax];
  char received[kSizeTextMax];
  // "                                %9s %9s %9s\n\n"
  std::snprintf(
      ReportLine, kLineBufferSize, "                                %9s %9s %9s\n\n",
      FormatSize(total, static_cast<uint64_t>(AddBytes(in.bytes, out.bytes))),
      FormatSize(sent, static_cast<uint64_t>(out.bytes)),
      FormatSize(received, static_cast<uint64_t>(in.bytes)));
  WriteReportLine(stream);

  PlatWrite(stream,
            "Average CPS in categories      :  Average   Sending Receiving\n");
  PlatWrite(stream, kTotalsRule);
  // "                                %9d %9d %9d\n\n"
  std::snprintf(ReportLine, kLineBufferSize,
                "                                %9d %9d %9d\n\n",
                AverageCps(AddBytes(in.bytes, out.bytes),
                           in.seconds + out.seconds),
                AverageCps(out.bytes, out.seconds),
                AverageCps(in.bytes, in.seconds));
  WriteReportLine(stream);

  PlatWrite(stream, kRule);
  // "%s. Version %s\n" and "%s\n"
  WriteReportFooter(stream);
}

// "File Traffic from %s - %s to %s - %s\n\n" over the placeholder. The four
// fields are padded and cut to 6 and 8 columns, so that the line always
// takes the 60 bytes of the placeholder and overwrites nothing else.
void WriteFilesListPeriod(PlatFile* stream) {
  if (!PlatRewind(stream)) return;
  std::snprintf(ReportLine, kLineBufferSize,
                "File Traffic from %-6.6s - %-8.8s to %-6.6s - %-8.8s\n\n",
                ReportPeriod.startDate, ReportPeriod.startTime,
                ReportPeriod.currentDate, ReportPeriod.currentTime);
  WriteReportLine(stream);
}
