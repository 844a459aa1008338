// The traffic-by-categories block of one record: sessions, a table of bytes,
// files and CPS per category and direction, on-line time and effective CPS.
#include "reports/category_block.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The rules of the block, without their line end: 70 hyphens, and the 70
// equals signs of kEqualsLine.
constexpr std::string_view kHyphenRule =
    "----------------------------------------------------------------------";
constexpr std::string_view kEqualsRule(kEqualsLine, sizeof kEqualsLine - 2);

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
// right count. Gives the cell's text in out.
std::string_view FormatCell(const CellSum& cell, char* out) {
  // The longest cell: a size text, "/", a 64-bit count, "/", a 32-bit rate.
  static_assert((kSizeTextMax - 1) + 1 + 20 + 1 + 11 < kCellTextMax);
  char size[kSizeTextMax];
  size_t sizeLength = FormatSizeText(size, static_cast<uint64_t>(cell.bytes));
  char* at = PutRight(out, std::string_view(size, sizeLength), 10);
  *at++ = '/';
  at = PutNumberRight(at, cell.files, 4);
  *at++ = '/';
  at = PutNumberRight(at, RateOf(cell), 4);
  return std::string_view(out, static_cast<size_t>(at - out));
}

// The block is formatted whole, CR LF line ends and all, and goes to each
// stream in one raw write: the summary has a block for every address, and
// a log may have thousands. Its lines are the report's own, with "\n" as
// CR LF. The longest: eleven fixed lines (of at most 80 bytes), six rows of
// the label, three cells wider than 20 columns and two line ends, and the
// on-line line's label, clock and percentage.
constexpr size_t kOnlineLabelMax = 64;
constexpr size_t kBlockTextMax = 11 * 80 + 6 * (8 + 3 * kCellTextMax + 4) +
                                 kOnlineLabelMax + 3 * kNumberTextMax +
                                 kPercentTextMax + 8;

char* PutLineEnd(char* at) { return PutText(at, "\r\n"); }

// "%02d": 0 to 9 with a leading zero, any other number as "%d" (-5 is "-5").
char* PutTwoDigits(char* at, int32_t number) {
  if (number >= 0 && number < 10) {
    *at++ = '0';
    *at++ = static_cast<char>('0' + number);
    return at;
  }
  return PutNumberRight(at, number, 0);
}

// "%20s" of any cell at `at` through FormatCell; gives the end. Apart from
// PutCell, whose common path then needs no stack of its own.
[[gnu::noinline]] char* PutWideCell(char* at, const CellSum& cell) {
  char text[kCellTextMax];
  return PutRight(at, FormatCell(cell, text), 20);
}

// "%20s" of a cell at `at`; gives the end. A cell whose size text has at
// most 10 characters and whose counts have at most 4 digits and no sign is
// exactly 20 wide, and is written in place: its fields end at fixed
// columns. Any other goes through FormatCell.
char* PutCell(char* at, const CellSum& cell) {
  // A direction without transfers, in a row of the other: nothing to work
  // out, whatever its seconds (no bytes give a rate of 0).
  if (cell.files == 0 && cell.bytes == 0) {
    constexpr std::string_view kEmpty = "         0/   0/   0";
    static_assert(kEmpty.size() == 20);
    return PutText(at, kEmpty);
  }
  int32_t rate = RateOf(cell);
  auto bytes = static_cast<uint64_t>(cell.bytes);
  if (cell.files >= 0 && cell.files <= 9999 && rate >= 0 && rate <= 9999 &&
      bytes < kTenColumnSizeEnd) {
    std::memset(at, ' ', 20);
    PutSizeBefore(at + 10, bytes);
    at[10] = '/';
    PutDigitsBefore(at + 15, static_cast<uint64_t>(cell.files));
    at[15] = '/';
    PutDigitsBefore(at + 20, static_cast<uint64_t>(rate));
    return at + 20;
  }
  return PutWideCell(at, cell);
}

// label, then "%20s %20s %20s" of the cells of a row and the line end.
char* PutRow(char* at, std::string_view label, const CellSum& in,
             const CellSum& out, const CellSum& total) {
  at = PutText(at, label);
  at = PutCell(at, in);
  *at++ = ' ';
  at = PutCell(at, out);
  *at++ = ' ';
  at = PutCell(at, total);
  return PutLineEnd(at);
}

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
  // Formatted in the summary's buffer where it has room, so that the block
  // is not copied there.
  char* room = summary == nullptr ? nullptr : PlatRoom(summary, kBlockTextMax);
  char ownBlock[kBlockTextMax];
  char* block = room != nullptr ? room : ownBlock;
  // "Sessions (Total/Aborted): %d/%d\n\n"
  char* at = PutText(block, "Sessions (Total/Aborted): ");
  at = PutNumberRight(at, record.sessions, 0);
  *at++ = '/';
  at = PutNumberRight(at, record.abortedSessions, 0);
  at = PutLineEnd(PutLineEnd(at));
  at = PutText(at,
               "Traffic by categories:\r\n\r\n"
               "                     Inbound             Outbound"
               "                Total\r\n"
               "Category     bytes/files/CPS      bytes/files/CPS"
               "      bytes/files/CPS\r\n");
  at = PutLineEnd(PutText(at, kHyphenRule));

  CellSum inbound;
  CellSum outbound;
  for (int c = 0; c < kCategoryCount; ++c) {
    // Cells are stored N in, N out, A in, A out, ...
    CellSum in = SumOf(record.traffic[2 * c]);
    CellSum out = SumOf(record.traffic[2 * c + 1]);
    inbound = inbound + in;
    outbound = outbound + out;
    if (in.files <= 0 && out.files <= 0) continue;
    at = PutRow(at, kRowLabels[c], in, out, in + out);
  }
  at = PutLineEnd(PutText(at, kHyphenRule));

  CellSum total = inbound + outbound;
  // "Total   %20s %20s %20s\n\n"
  at = PutLineEnd(PutRow(at, "Total   ", inbound, outbound, total));

  // "On-Line  (Time/Percentage of total loading) %lld:%02d:%02d/%s%%\n"
  ClockParts online = SplitSeconds(record.onlineSeconds);
  double percentage = OnlinePercentage(record.onlineSeconds, base);
  static_assert(sizeof "On-Line  (Time/Percentage of total loading) " <=
                kOnlineLabelMax);
  at = PutText(at, "On-Line  (Time/Percentage of total loading) ");
  at = PutNumberRight(at, online.hours, 0);
  *at++ = ':';
  at = PutTwoDigits(at, online.minutes);
  *at++ = ':';
  at = PutTwoDigits(at, online.seconds);
  *at++ = '/';
  at = PutFixed(at, percentage, 1, kPercentTextMax);
  *at++ = '%';
  at = PutLineEnd(at);

  int32_t effectiveCps = 0;
  if (record.onlineSeconds > 0) {
    effectiveCps = ClampToInt32(total.bytes / record.onlineSeconds);
  }
  // "Average effective CPS: %d\n\n"
  at = PutText(at, "Average effective CPS: ");
  at = PutNumberRight(at, effectiveCps, 0);
  at = PutLineEnd(PutLineEnd(at));
  at = PutLineEnd(PutText(at, kEqualsRule));

  size_t size = static_cast<size_t>(at - block);
  if (personal != nullptr) {
    PlatWriteRaw(personal, block, size);
    ClosePersonalBlock(personal);
  }
  if (room != nullptr) {
    PlatEndRoom(summary, size);
  } else if (summary != nullptr) {
    PlatWriteRaw(summary, block, size);
  }
}
