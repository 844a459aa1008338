// Recording of file transfers: the category of a file by its name, the
// address statistics, the files-list totals and rows, and the hand-over to
// the personal statistics files.
#include "scan/transfers.h"

#include <cstring>
#include <string_view>

#include "driver/run_settings.h"
#include "platform/platform.h"
#include "reports/format.h"
#include "reports/personal_files.h"
#include "scan/dispatcher.h"
#include "scan/line_scan.h"
#include "scan/log_pass.h"
#include "stats/addr_stats.h"

namespace {


bool InFilter(FileCategory category) {
  return category != '\0' && std::strchr(FileTypeFilter, category) != nullptr;
}

// The extension of exactly three characters after the first dot, compared
// as three bytes (no call of strcmp for each file).
FileCategory CategoryOfExtension(const char* ext) {
  if (std::memcmp(ext, "REQ", 3) == 0) return 'R';
  if (std::memcmp(ext, "TIC", 3) == 0) return 'T';
  if (std::memcmp(ext, "PKT", 3) == 0) return 'N';
  if (ext[1] == 'U' && ext[2] == 'T') return 'N';
  static constexpr char kMailDays[][3] = {"MO", "TU", "WE", "TH",
                                          "FR", "SA", "SU"};
  for (const char* day : kMailDays) {
    if (ext[0] == day[0] && ext[1] == day[1]) return 'A';
  }
  return 'F';
}

// "%s %s %20s %s %12s % 10s % 5d\n": the blank flag has no effect on a
// text, so the size column is "%10s". Written by hand rather than through
// snprintf: this row is the commonest line the tool writes. The pass hands
// fields from buffers of at most 24 bytes; each is still cut to
// kRowFieldMax, so that no caller can make a row outgrow the line buffer.
void WriteFilesListRow(char* lineBuffer, const char* date, const char* time,
                       const char* address, Direction direction,
                       const char* name, int64_t size, int32_t cps) {
  char sizeText[kSizeTextMax];
  FormatSize(sizeText, static_cast<uint64_t>(size));
  char digits[kNumberTextMax];
  const std::string_view fields[] = {
      date, time, address, direction == Direction::kInbound ? "=>" : "<=",
      name, sizeText, NumberText(cps, true, digits)};
  constexpr size_t kWidths[] = {0, 0, 20, 0, 12, 10, 5};
  constexpr size_t kRowFieldMax = 64;
  static_assert(std::size(fields) * (kRowFieldMax + 1) < kLineBufferSize);
  char* at = lineBuffer;
  for (size_t i = 0; i < std::size(fields); ++i) {
    at = PutRight(at, fields[i].substr(0, kRowFieldMax), kWidths[i]);
    *at++ = i + 1 < std::size(fields) ? ' ' : '\n';
  }
  *at = '\0';
  PlatWriteLine(FilesListStream,
                std::string_view(lineBuffer, static_cast<size_t>(at - lineBuffer)));
}

}  // namespace

FileCategory CategoryOfFile(char* name) {
  // One walk upper-cases the name and finds its first dot and its end.
  const char* dot = nullptr;
  char* c = name;
  for (; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    if (*c == '.' && dot == nullptr) dot = c;
  }
  if (dot == nullptr || c - dot != 4) return 'F';
  return CategoryOfExtension(dot + 1);
}

void RecordPlainTransfer(std::string_view text, const char* format,
                         char* lineBuffer, Direction direction,
                         const char* address, const char* date,
                         const char* time) {
  ScannedLine scanned = ScanLineAs(text, format, LineShape::kPlainTransfer);
  RecordTransfer(lineBuffer, date, time, address, direction, scanned.text,
                 scanned.size, scanned.cps);
}

void RecordBatchTransfer(std::string_view text, const char* format,
                         char* lineBuffer, Direction direction,
                         const char* address, const char* name, int64_t size,
                         const char* date, const char* time) {
  ScannedLine scanned = ScanLineAs(text, format, LineShape::kBatchDone);
  char upperName[kFileNameMax] = {};
  std::strncpy(upperName, name, sizeof upperName - 1);
  RecordTransfer(lineBuffer, date, time, address, direction, upperName, size,
                 scanned.cps);
}

void RecordTransfer(char* lineBuffer, const char* date, const char* time,
                    const char* address, Direction direction, char* name,
                    int64_t size, int32_t cps) {
  FileCategory category = CategoryOfFile(name);
  if (StatisticsWanted()) AddTransfer(direction, category, size, cps);
  if (InFilter(category)) {
    AddToCell(direction == Direction::kInbound ? &FileTotals.inbound
                                               : &FileTotals.outbound,
              size, cps);
    if (FilesListStream != nullptr) {
      WriteFilesListRow(lineBuffer, date, time, address, direction, name, size,
                        cps);
    }
  }
  WritePersonalRow(date, time, address, direction, name, size, cps, category,
                   lineBuffer);
}
