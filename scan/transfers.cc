// Recording of file transfers: the category of a file by its name, the
// address statistics, the files-list totals and rows, and the hand-over to
// the personal statistics files.
#include "scan/transfers.h"

#include <cstring>
#include <string_view>

#include "settings/run_settings.h"
#include "platform/platform.h"
#include "reports/format.h"
#include "reports/personal_files.h"
#include "scan/dispatcher.h"
#include "scan/line_scan.h"
#include "scan/log_pass.h"
#include "scan/transfer_recorder.h"
#include "stats/addr_stats.h"
#include "stats/personal_list.h"

namespace {

bool InFilter(FileCategory category) {
  for (const char* listed = Settings.fileTypeFilter; *listed != '\0'; ++listed) {
    if (*listed == category) return true;
  }
  return false;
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

void UpperCaseName(char* name) {
  for (char* c = name; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
}

}  // namespace

FileCategory CategoryOfFile(char* name) {
  UpperCaseName(name);
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr || std::strlen(dot) != 4) return 'F';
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
  char upperName[kFileNameMax];
  CopyCut(upperName, name);
  RecordTransfer(lineBuffer, date, time, address, direction, upperName, size,
                 scanned.cps);
}

void RecordTransfer(char* lineBuffer, const char* date, const char* time,
                    const char* address, Direction direction, char* name,
                    int64_t size, int32_t cps) {
  FileCategory category = CategoryOfFile(name);
  char dateText[kDateMax];
  char timeText[kTimeMax];
  char addressText[kAddressMax];
  char nameText[kFileNameMax];
  CopyCut(dateText, date);
  CopyCut(timeText, time);
  CopyCut(addressText, address);
  CopyCut(nameText, name);
  RecordCategorisedTransfer(
      lineBuffer, TransferTexts{dateText, timeText, addressText, nameText},
      direction, size, cps, category);
}

void RecordCategorisedTransfer(char* lineBuffer, const TransferTexts& texts,
                               Direction direction, int64_t size, int32_t cps,
                               FileCategory category) {
  // Each field is written once, with no zeroing of the whole record first.
  TransferRecord record;
  record.stats = StatisticsWanted() ? CurrentStats : nullptr;
  record.category = category;
  record.listed = InFilter(category);
  FillFileRow(&record.row, texts, direction, size, cps);
  PutTransferRecord(record);
  // Without an address list no transfer has a personal file.
  if (PersonalList == nullptr) return;
  WritePersonalRow(texts.date, texts.time, texts.address, direction,
                   texts.name, size, cps, category, lineBuffer);
}
