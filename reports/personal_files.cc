// Personal statistics files: rows during the log pass, the category block
// during the summary walk, period line, footer and the move to the listed
// name at the end of the run. Until then each lives under a "_ta" name.
#include "reports/personal_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "reports/format.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"

namespace {

// The first line of a new personal file, overwritten by the period line at
// the end: 59 blanks and a line end.
constexpr size_t kPlaceholderWidth = 59;
const char kPlaceholder[] =
    "                                                           \n";
static_assert(sizeof kPlaceholder - 2 == kPlaceholderWidth);
// The period line and its empty line end in two line ends of two bytes
// each; the text must leave the placeholder's line end after it.
constexpr size_t kPeriodTextMax = kPlaceholderWidth - 2;
const char kTempPrefix[] = "_ta";
const char kRule[] = "------------------------------------------------\n";
constexpr size_t kCopyBlock = 64 * 1024;

// The heading of a new personal file, after the placeholder.
void WriteHeading(PlatFile* stream, const PersonalEntry& entry) {
  // "Personal statistics for the address: %s\n\n"
  PlatWrite(stream, "Personal statistics for the address: ");
  PlatWrite(stream, entry.address);
  PlatWrite(stream, "\n\n");
  if (entry.categories[0] == '\0') return;
  WriteFileCategoriesLine(entry.categories, std::strlen(entry.categories),
                          stream);
  PlatWrite(stream, "\n");
  PlatWrite(stream, "  Date     Time            File       Size   CPS\n");
  PlatWrite(stream, kRule);
}

// The directory part of a path, its last separator included; empty for a
// name in the current directory.
std::string DirectoryOf(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string()
                                        : path.substr(0, separator + 1);
}

// Copies from to a new temporary file beside to and renames that over to,
// for a target on another file system. True when to is the complete copy;
// on failure no copy is left behind and to is as it was.
bool CopyOver(const std::string& from, const std::string& to) {
  PlatFile* in = PlatOpenRaw(from.c_str());
  if (in == nullptr) return false;
  std::string copyName;
  PlatFile* out =
      PlatCreateTempText((DirectoryOf(to) + kTempPrefix).c_str(), &copyName);
  if (out == nullptr) {
    PlatClose(in);
    return false;
  }
  int64_t length = PlatLength(in);
  int64_t copied = 0;
  std::vector<char> block(kCopyBlock);
  for (size_t n; (n = PlatRead(in, block.data(), block.size())) > 0;) {
    PlatWriteRaw(out, block.data(), n);
    copied += static_cast<int64_t>(n);
  }
  PlatClose(in);
  bool written = PlatClose(out) && copied == length;
  if (written && PlatRename(copyName.c_str(), to.c_str())) return true;
  PlatDelete(copyName.c_str());
  return false;
}

// Gives the finished temporary file its listed name. The older file of that
// name is replaced only by the complete new one (one rename over it, or a
// copy beside it renamed over it); when neither works the temporary file is
// kept and the older file stays as it was.
void MoveToListedName(const std::string& tempName,
                      const std::string& fileName) {
  if (PlatRename(tempName.c_str(), fileName.c_str())) return;
  if (CopyOver(tempName, fileName)) {
    PlatDelete(tempName.c_str());
    return;
  }
  // "Can't move %s to %s\n", with both names whole.
  PlatConsoleWrite("Can't move " + tempName + " to " + fileName + "\n");
}

// Writes the period line over the placeholder and the footer at the end.
void CompleteTempFile(const std::string& tempName) {
  PlatFile* file = PlatOpenTextUpdate(tempName.c_str());
  if (file == nullptr) return;
  // "File Traffic from %s - %s to %s - %s\n\n"; a period text longer than
  // the placeholder leaves room for is cut, so the heading stays intact.
  char period[kLineBufferSize];
  int length = std::snprintf(period, sizeof period,
                             "File Traffic from %s - %s to %s - %s",
                             ReportPeriod.startDate, ReportPeriod.startTime,
                             ReportPeriod.currentDate,
                             ReportPeriod.currentTime);
  if (length < 0) length = 0;
  if (static_cast<size_t>(length) > kPeriodTextMax) length = kPeriodTextMax;
  PlatWrite(file, std::string_view(period, static_cast<size_t>(length)));
  PlatWrite(file, "\n\n");
  PlatSeekEnd(file);
  WriteReportFooter(file);
  PlatClose(file);
}

}  // namespace

void WritePersonalRow(const char* date, const char* time,
                      const AddressKey& address, Direction direction,
                      const char* name, int64_t size, int32_t cps,
                      FileCategory category, char* lineBuffer) {
  // Only the first entry of the address is looked at, whatever a later one
  // of the same address lists.
  PersonalEntry* entry = FindPersonalEntry(address);
  if (entry == nullptr) return;
  if (category == '\0' || std::strchr(entry->categories, category) == nullptr)
    return;
  // As seen from the listed address: what it sent was received here.
  const char* marker = direction == Direction::kInbound ? "<=" : "=>";
  PlatFile* stream = OpenPersonalFile(entry);
  if (stream == nullptr) return;
  char sizeText[kSizeTextMax];
  FormatSize(sizeText, static_cast<uint64_t>(size));
  // "%s %s %s %12s % 10s % 5d\n"; the blank flag means nothing for a text.
  std::snprintf(lineBuffer, kLineBufferSize, "%s %s %s %12s %10s % 5d\n", date,
                time, marker, name, sizeText, cps);
  PlatWrite(stream, lineBuffer);
  PlatClose(stream);
}

void WritePersonalRow(const char* date, const char* time, const char* address,
                      Direction direction, const char* name, int64_t size,
                      int32_t cps, FileCategory category, char* lineBuffer) {
  WritePersonalRow(date, time, ParseAddressKey(address), direction, name, size,
                   cps, category, lineBuffer);
}

PlatFile* OpenPersonalBlock(const AddressKey& address) {
  // Of two entries with the same address only the first gets the block,
  // whether or not its file can be opened.
  PersonalEntry* entry = FindPersonalEntry(address);
  if (entry == nullptr) return nullptr;
  PlatFile* stream = OpenPersonalFile(entry);
  if (stream != nullptr) PlatWrite(stream, std::string(kRule) + "\n");
  return stream;
}

PlatFile* OpenPersonalBlock(const char* address) {
  return OpenPersonalBlock(ParseAddressKey(address));
}

PlatFile* OpenPersonalFile(PersonalEntry* entry) {
  // An entry without a file name has nowhere to go: nothing is written or
  // left behind for it. One whose temporary file could not be made is not
  // tried again, so it never gets a file without its heading.
  if (entry->fileName.empty() || entry->fileFailed) return nullptr;
  if (!entry->tempName.empty()) return PlatAppendText(entry->tempName.c_str());
  std::string name;
  PlatFile* stream = PlatCreateTempText(kTempPrefix, &name);
  if (stream == nullptr) {
    entry->fileFailed = true;
    // "Can't open %s\n", once for the entry, with the name that failed.
    PlatConsoleWrite("Can't open " + (name.empty() ? kTempPrefix : name) +
                     "\n");
    return nullptr;
  }
  entry->tempName = name;
  PlatWrite(stream, kPlaceholder);
  WriteHeading(stream, *entry);
  return stream;
}

void FinishPersonalFiles() {
  PlatConsoleWrite("\nProcessing address list...\n");
  PlatConsoleWrite("Address:                     ");  // 21 blanks
  while (PersonalList != nullptr) {
    PersonalEntry* entry = PersonalList;
    // "\b" x 20 and "% 20s": the blank flag means nothing for a text.
    PlatConsolePrintf("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b%20s",
                      entry->address);
    if (!entry->tempName.empty()) {
      // A file that can't be reopened is still moved, without period line
      // and footer.
      CompleteTempFile(entry->tempName);
      MoveToListedName(entry->tempName, entry->fileName);
    }
    PersonalList = entry->next;
    delete entry;
  }
  PlatConsoleWrite("\nProcessed.\n");
}
