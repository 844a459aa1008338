// The traffic-by-categories block of one record: sessions, a table of bytes,
// files and CPS per category and direction, on-line time and effective CPS.
#include "reports/category_block.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "reports/format.h"
#include "reports/personal_files.h"
#include "reports/run_model.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

namespace {

// Widest cell text: a size text, a 64-bit file count and a 32-bit rate.
constexpr size_t kCellTextMax = 64;
constexpr size_t kPercentTextMax = 32;

// Row formats, in category order N A T R F:
//   "Netmail %20s %20s %20s\n"  "Arcmail %20s %20s %20s\n"
//   "TICs    %20s %20s %20s\n"  "REQs    %20s %20s %20s\n"
//   "Other   %20s %20s %20s\n"
constexpr const char* kRowLabels[kCategoryCount] = {
    "Netmail ", "Arcmail ", "TICs    ", "REQs    ", "Other   "};

constexpr char kHyphenLine[] =
    "----------------------------------------------------------------------\n";

// A cell or a sum of cells. Files are summed in 64 bits so that no sum of
// 32-bit counts can overflow.
struct CellSum {
  int64_t files = 0;
  int64_t bytes = 0;
  double seconds = 0.0;
};

CellSum operator+(const CellSum& a, const CellSum& b) {
  return {a.files + b.files, AddBytes(a.bytes, b.bytes), a.seconds + b.seconds};
}

CellSum SumOf(const TrafficCell& cell) {
  return {cell.files, cell.bytes, cell.seconds};
}

// Quotients cut toward zero to 32 bits; values beyond the range are held at
// its ends.
int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t ClampToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// bytes / seconds; 0 unless some seconds were logged.
int32_t RateOf(const CellSum& cell) {
  return ClampToInt32(TransferRate(cell.bytes, cell.seconds));
}

// "%10s/%4lu/%4d": size text, files, rate, the counts printed whole. A byte sum
// beyond the 64-bit signed range has wrapped; read as unsigned it is still the
// right count.
// Written by hand: five such cells stand in each block of the thousands of
// addresses a log may have.
void FormatCell(const CellSum& cell, char* out) {
  // The longest cell: a size text, "/", a 64-bit count, "/", a 32-bit rate.
  static_assert((kSizeTextMax - 1) + 1 + 20 + 1 + 11 < kCellTextMax);
  char size[kSizeTextMax];
  FormatSize(size, static_cast<uint64_t>(cell.bytes));
  char* at = PutRight(out, size, 10);
  *at++ = '/';
  at = PutNumberRight(at, cell.files, 4);
  *at++ = '/';
  at = PutNumberRight(at, RateOf(cell), 4);
  *at = '\0';
}

// label, then "%20s %20s %20s" of the three cells and the line end(s), as
// one line in ReportLine (the texts are far shorter than the buffer).
void FormatRow(const char* label, const char* in, const char* out,
               const char* total, const char* lineEnd) {
  static_assert(kLineBufferSize > 16 + 3 * kCellTextMax);
  char* at = PutRight(ReportLine, label, 0);
  at = PutRight(at, in, 20);
  *at++ = ' ';
  at = PutRight(at, out, 20);
  *at++ = ' ';
  at = PutRight(at, total, 20);
  at = PutRight(at, lineEnd, 0);
  *at = '\0';
}

// The streams a block goes to; either may be null.
struct BlockStreams {
  PlatFile* summary;
  PlatFile* personal;
};

// Writes one block line to every stream of the block.
void EmitText(const BlockStreams& to, const char* text) {
  if (to.summary != nullptr) PlatWrite(to.summary, text);
  if (to.personal != nullptr) PlatWrite(to.personal, text);
}

// Writes the line formatted into ReportLine.
void EmitLine(const BlockStreams& to) { EmitText(to, ReportLine); }

}  // namespace

ClockParts SplitSeconds(int64_t total) {
  return {total / 3600, static_cast<int32_t>(total % 3600 / 60),
          static_cast<int32_t>(total % 60)};
}

void WriteCategoryBlock(PlatFile* summary, const AddrStats& record,
                        int64_t base, bool personalCopy) {
  WriteCategoryBlockTo(
      summary, personalCopy ? OpenPersonalBlock(record.address) : nullptr,
      record, base);
}

void WriteCategoryBlockTo(PlatFile* summary, PlatFile* personal,
                          const AddrStats& record, int64_t base) {
  const BlockStreams to{summary, personal};

  std::snprintf(ReportLine, kLineBufferSize,
                "Sessions (Total/Aborted): %d/%d\n\n", record.sessions,
                record.abortedSessions);
  EmitLine(to);
  EmitText(to, "Traffic by categories:\n\n");
  EmitText(to,
           "                     Inbound             Outbound"
           "                Total\n");
  EmitText(to,
           "Category     bytes/files/CPS      bytes/files/CPS"
           "      bytes/files/CPS\n");
  EmitText(to, kHyphenLine);

  CellSum inbound;
  CellSum outbound;
  char inText[kCellTextMax];
  char outText[kCellTextMax];
  char totalText[kCellTextMax];
  for (int c = 0; c < kCategoryCount; ++c) {
    // Cells are stored N in, N out, A in, A out, ...
    CellSum in = SumOf(record.traffic[2 * c]);
    CellSum out = SumOf(record.traffic[2 * c + 1]);
    inbound = inbound + in;
    outbound = outbound + out;
    if (in.files <= 0 && out.files <= 0) continue;
    FormatCell(in, inText);
    FormatCell(out, outText);
    FormatCell(in + out, totalText);
    FormatRow(kRowLabels[c], inText, outText, totalText, "\n");
    EmitLine(to);
  }
  EmitText(to, kHyphenLine);

  CellSum total = inbound + outbound;
  FormatCell(inbound, inText);
  FormatCell(outbound, outText);
  FormatCell(total, totalText);
  // "Total   %20s %20s %20s\n\n"
  FormatRow("Total   ", inText, outText, totalText, "\n\n");
  EmitLine(to);

  ClockParts online = SplitSeconds(record.onlineSeconds);
  double percentage = OnlinePercentage(record.onlineSeconds, base);
  char percentText[kPercentTextMax];
  FormatFixed(percentage, 1, percentText, sizeof percentText);
  std::snprintf(ReportLine, kLineBufferSize,
                "On-Line  (Time/Percentage of total loading) "
                "%lld:%02d:%02d/%s%%\n",
                static_cast<long long>(online.hours), online.minutes,
                online.seconds, percentText);
  EmitLine(to);

  int32_t effectiveCps = 0;
  if (record.onlineSeconds > 0) {
    effectiveCps = ClampToInt32(total.bytes / record.onlineSeconds);
  }
  std::snprintf(ReportLine, kLineBufferSize, "Average effective CPS: %d\n\n",
                effectiveCps);
  EmitLine(to);
  EmitText(to, kEqualsLine);

  if (to.personal != nullptr) ClosePersonalBlock(to.personal);
}
