// Personal statistics files: rows during the log pass, the category block
// during the summary walk, period line, footer and the move to the listed
// name at the end of the run. Until then each lives under a "_ta" name.
#include "reports/personal_files.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/platform.h"
#include "platform/run_failures.h"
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

// Copies from to a new temporary file beside to and renames that over to,
// for a target on another file system. True when to is the complete copy;
// on failure no copy is left behind and to is as it was.
bool CopyOver(const std::string& from, const std::string& to) {
  std::string copyName;
  PlatFile* out = PlatCreateTempText(
      (PlatFolderOf(to) + kTempPrefix).c_str(), &copyName);
  if (out == nullptr) return false;
  bool written = PlatCopyInto(out, from.c_str()) && PlatSync(out);
  written = PlatClose(out) && written;
  if (written && PlatRename(copyName.c_str(), to.c_str())) return true;
  PlatDelete(copyName.c_str());
  return false;
}

// Gives the finished temporary file its listed name. The older file of that
// name is replaced only by the complete new one (one rename over it, or a
// copy beside it renamed over it); false when neither works, with the
// older file as it was.
bool MoveToListedName(const std::string& tempName,
                      const std::string& fileName) {
  if (PlatRename(tempName.c_str(), fileName.c_str())) return true;
  if (!CopyOver(tempName, fileName)) return false;
  PlatDelete(tempName.c_str());
  return true;
}

// Writes the period line over the placeholder and the footer at the end,
// and has the file written to the disk. False when any of it failed.
bool CompleteTempFile(const std::string& tempName) {
  PlatFile* file = PlatOpenTextUpdate(tempName.c_str());
  if (file == nullptr) return false;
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
  bool whole = PlatSeekEnd(file);
  if (whole) WriteReportFooter(file);
  whole = whole && PlatSync(file);
  return PlatClose(file) && whole;
}

// The entry whose block stream OpenPersonalBlock gave last.
PersonalEntry* BlockEntry = nullptr;

// Closes a stream of the entry's temporary file; a failure makes the file
// incomplete.
void ClosePersonalFile(PersonalEntry* entry, PlatFile* stream) {
  if (!PlatClose(stream)) entry->incomplete = true;
}

// Closes the file kept open for the entry's rows, if it is, so that the
// next write opens it anew after them.
void CloseRowStream(PersonalEntry* entry) {
  if (entry->rowStream == nullptr) return;
  ClosePersonalFile(entry, entry->rowStream);
  entry->rowStream = nullptr;
  for (int i = 0; i < RowStreams.count; ++i) {
    if (RowStreams.entries[i] == entry) {
      RowStreams.entries[i] = RowStreams.entries[--RowStreams.count];
      break;
    }
  }
}

// The entry's file for a row. An open and a close for every row cost most
// of a run on Windows (far more with a virus scanner watching each open),
// so the files of the rows stay open, up to kPersonalRowStreamsMax of them,
// well within any system's limit on open files: a file that is needed
// when that many are open takes the place of the least recently used. The
// rows of an address come together in its sessions, so each file is
// opened about once for each session. The bytes are the same either way.
// Null when the file can't be opened.
PlatFile* RowStream(PersonalEntry* entry) {
  if (entry->rowStream == nullptr) {
    if (RowStreams.count == kPersonalRowStreamsMax) {
      PersonalEntry* oldest = RowStreams.entries[0];
      for (int i = 1; i < RowStreams.count; ++i) {
        PersonalEntry* kept = RowStreams.entries[i];
        if (kept->rowStreamUse < oldest->rowStreamUse) oldest = kept;
      }
      CloseRowStream(oldest);
    }
    PlatFile* stream = OpenPersonalFile(entry);
    if (stream == nullptr) return nullptr;
    RowStreams.entries[RowStreams.count++] = entry;
    entry->rowStream = stream;
  }
  entry->rowStreamUse = ++RowStreams.uses;
  return entry->rowStream;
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
  PlatFile* stream = RowStream(entry);
  if (stream == nullptr) return;
  char sizeText[kSizeTextMax];
  FormatSize(sizeText, static_cast<uint64_t>(size));
  // "%s %s %s %12s % 10s % 5d\n"; the blank flag means nothing for a text.
  std::snprintf(lineBuffer, kLineBufferSize, "%s %s %s %12s %10s % 5d\n", date,
                time, marker, name, sizeText, cps);
  PlatWrite(stream, lineBuffer);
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
  // The block follows the rows: their stream ends first.
  CloseRowStream(entry);
  PlatFile* stream = OpenPersonalFile(entry);
  if (stream != nullptr) PlatWrite(stream, std::string(kRule) + "\n");
  BlockEntry = entry;
  return stream;
}

PlatFile* OpenPersonalBlock(const char* address) {
  return OpenPersonalBlock(ParseAddressKey(address));
}

void ClosePersonalBlock(PlatFile* stream) {
  ClosePersonalFile(BlockEntry, stream);
  BlockEntry = nullptr;
}

PlatFile* OpenPersonalFile(PersonalEntry* entry) {
  // An entry without a file name has nowhere to go: nothing is written or
  // left behind for it. One whose temporary file could not be made is not
  // tried again, so it never gets a file without its heading.
  if (entry->fileName.empty() || entry->fileFailed) return nullptr;
  if (!entry->tempName.empty()) {
    PlatFile* stream = PlatAppendText(entry->tempName.c_str());
    if (stream == nullptr) entry->incomplete = true;
    return stream;
  }
  std::string name;
  PlatFile* stream = PlatCreateTempText(kTempPrefix, &name);
  if (stream == nullptr) {
    entry->fileFailed = true;
    // "Can't open %s\n", once for the entry, with the name that failed.
    PlatReportFailure("Can't open ", name.empty() ? kTempPrefix : name);
    return nullptr;
  }
  entry->tempName = name;
  PlatWrite(stream, kPlaceholder);
  WriteHeading(stream, *entry);
  return stream;
}

void FinishPersonalFiles(bool replace) {
  PlatConsoleWrite("\nProcessing address list...\n");
  PlatConsoleWrite("Address:                     ");  // 21 blanks
  std::set<std::string> folders;  // of the files that were replaced
  while (PersonalList != nullptr) {
    PersonalEntry* entry = PersonalList;
    // "\b" x 20 and "% 20s": the blank flag means nothing for a text.
    PlatConsolePrintf("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b%20s",
                      entry->address);
    CloseRowStream(entry);
    const std::string& tempName = entry->tempName;
    if (!tempName.empty()) {
      // Only a complete file, on the disk, replaces the older one: an
      // incomplete one is deleted and the older file stays as it was.
      bool moved = replace && !entry->incomplete &&
                   CompleteTempFile(tempName) &&
                   MoveToListedName(tempName, entry->fileName);
      if (moved) {
        folders.insert(PlatFolderOf(entry->fileName));
      } else {
        PlatDelete(tempName.c_str());
        // After a log that was not read whole no file is replaced; its
        // message said so.
        if (replace) PlatReportFailureOnOwnLine("Can't write ", entry->fileName);
      }
    }
    PersonalList = entry->next;
    delete entry;
  }
  // The moves themselves reach the disk.
  for (const std::string& folder : folders) {
    if (!PlatSyncFolder(folder)) PlatReportFailureOnOwnLine("Can't write ", folder);
  }
  PlatConsoleWrite("\nProcessed.\n");
}
