// Personal statistics files: rows during the log pass, the category block
// during the summary walk, period line, footer and the move to the listed
// name at the end of the run. Until then each lives under a "_ta" name.
#include "reports/personal_files.h"

#include <cstdio>
#include <cstring>
#include <new>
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

// The first line of the file: the period of the run, cut so that the
// heading after the placeholder stays intact.
std::string PeriodLine() {
  // "File Traffic from %s - %s to %s - %s\n\n"
  char period[kLineBufferSize];
  int length = std::snprintf(period, sizeof period,
                             "File Traffic from %s - %s to %s - %s",
                             ReportPeriod.startDate, ReportPeriod.startTime,
                             ReportPeriod.currentDate,
                             ReportPeriod.currentTime);
  if (length < 0) length = 0;
  if (static_cast<size_t>(length) > kPeriodTextMax) length = kPeriodTextMax;
  return std::string(period, static_cast<size_t>(length)) + "\n\n";
}

// Ends the entry's file through its open stream, which it closes: the
// footer at the end, the period line over the placeholder, written in
// place, and, unless the file system of all the temporary files is
// flushed at once before their moves, its own flush to the disk. A failure
// makes the file incomplete.
void CompleteFile(PersonalEntry* entry, PlatFile* stream) {
  WriteReportFooter(stream);
  bool whole = PlatWriteTextAt(stream, 0, PeriodLine());
  if (whole && RowStreams.tempFolder == nullptr) whole = PlatSync(stream);
  if (!PlatClose(stream) || !whole) entry->incomplete = true;
  entry->completed = true;
}

// The entry whose block stream OpenPersonalBlock gave last.
PersonalEntry* BlockEntry = nullptr;

// Closes a stream of the entry's temporary file; a failure makes the file
// incomplete.
void ClosePersonalFile(PersonalEntry* entry, PlatFile* stream) {
  if (!PlatClose(stream)) entry->incomplete = true;
}

// The file kept open for the entry's rows, taken off the streams kept
// open, or null when it is not open.
PlatFile* TakeRowStream(PersonalEntry* entry) {
  PlatFile* stream = entry->rowStream;
  if (stream == nullptr) return nullptr;
  entry->rowStream = nullptr;
  for (int i = 0; i < RowStreams.count; ++i) {
    if (RowStreams.entries[i] == entry) {
      RowStreams.entries[i] = RowStreams.entries[--RowStreams.count];
      break;
    }
  }
  return stream;
}

// Closes the file kept open for the entry's rows, if it is, so that the
// next write opens it anew after them.
void CloseRowStream(PersonalEntry* entry) {
  PlatFile* stream = TakeRowStream(entry);
  if (stream != nullptr) ClosePersonalFile(entry, stream);
}

// The entry's file for a row. An open and a close for every row cost most
// of a run on Windows (far more with a virus scanner watching each open),
// so the files of the rows stay open, up to kPersonalRowStreamsMax of them,
// well within any system's limit on open files: a file that is needed
// when that many are open takes the place of the least recently used. The
// rows of an address come together in its sessions, but its sessions come
// all through the log: the rows of a file that is closed again are held
// (HoldRow), so that each file is opened about twice in a run, not once for
// each session. The bytes are the same either way. Null when the file
// can't be opened.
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

// Lets the memory of the entry's held rows go.
void DropHeldRows(PersonalEntry* entry) {
  RowStreams.heldBytes -= entry->heldRows.size();
  std::string().swap(entry->heldRows);
}

// Writes the held rows of every entry into its file, opened for them once.
void WriteAllHeldRows() {
  for (PersonalEntry* entry = PersonalList; entry != nullptr;
       entry = entry->next) {
    if (entry->heldRows.empty()) continue;
    PlatFile* stream = OpenPersonalFile(entry);
    if (stream != nullptr) ClosePersonalFile(entry, stream);
  }
}

// Holds a row of the entry, whose file exists but is closed, for the next
// open of the file, which writes it before anything else (the block's open
// at the latest). The rows held for all files together stay within
// kPersonalHeldRowsMax: past it they are all written out. False without
// the memory for it.
bool HoldRow(PersonalEntry* entry, const char* line) {
  size_t size = std::strlen(line);
  try {
    entry->heldRows.append(line, size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  RowStreams.heldBytes += size;
  if (RowStreams.heldBytes > kPersonalHeldRowsMax) WriteAllHeldRows();
  return true;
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
  // The first row makes the file, so that a failure shows at once.
  bool hold = entry->rowStream == nullptr && !entry->tempName.empty();
  PlatFile* stream = nullptr;
  if (!hold) {
    stream = RowStream(entry);
    if (stream == nullptr) return;
  }
  char sizeText[kSizeTextMax];
  FormatSize(sizeText, static_cast<uint64_t>(size));
  // "%s %s %s %12s % 10s % 5d\n"; the blank flag means nothing for a text.
  std::snprintf(lineBuffer, kLineBufferSize, "%s %s %s %12s %10s % 5d\n", date,
                time, marker, name, sizeText, cps);
  if (hold) {
    // An incomplete file replaces nothing: its rows are not needed.
    if (entry->incomplete || HoldRow(entry, lineBuffer)) return;
    stream = RowStream(entry);
    if (stream == nullptr) return;
  }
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
  // Each address has one record, so one block, whose close ends the file.
  if (entry->completed) return nullptr;
  // The block follows the rows, through their stream where it is open.
  PlatFile* stream = TakeRowStream(entry);
  if (stream == nullptr) stream = OpenPersonalFile(entry);
  if (stream != nullptr) PlatWrite(stream, std::string(kRule) + "\n");
  BlockEntry = entry;
  return stream;
}

PlatFile* OpenPersonalBlock(const char* address) {
  return OpenPersonalBlock(ParseAddressKey(address));
}

void ClosePersonalBlock(PlatFile* stream) {
  // The rows and the block are all the file holds before its end.
  if (stream != nullptr) CompleteFile(BlockEntry, stream);
  BlockEntry = nullptr;
}

PlatFile* OpenPersonalFile(PersonalEntry* entry) {
  // An entry without a file name has nowhere to go: nothing is written or
  // left behind for it. One whose temporary file could not be made is not
  // tried again, so it never gets a file without its heading.
  if (entry->fileName.empty() || entry->fileFailed) return nullptr;
  if (!entry->tempName.empty()) {
    // Opened for update, not for appending, so that the period line can
    // be written over the placeholder through the same stream.
    PlatFile* stream = PlatOpenTextUpdate(entry->tempName.c_str());
    if (stream != nullptr && !PlatSeekEnd(stream)) {
      PlatClose(stream);
      stream = nullptr;
    }
    if (stream == nullptr) {
      entry->incomplete = true;
    } else if (!entry->heldRows.empty()) {
      PlatWrite(stream, entry->heldRows);
    }
    DropHeldRows(entry);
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
  // One flush of the whole file system puts every temporary file on the
  // disk, where the system has it: its folder is opened before anything is
  // written to the first of them, so that a write-back error of any fails
  // that flush. Without the folder each file is flushed on its own.
  if (!RowStreams.tempFolderTried && PlatSyncsFileSystem()) {
    RowStreams.tempFolderTried = true;
    RowStreams.tempFolder = PlatOpenFileSystem("");
  }
  PlatWrite(stream, kPlaceholder);
  WriteHeading(stream, *entry);
  return stream;
}

namespace {

// Ends every file that its block did not end (an address listed without
// a record of its own, or a run without the summary walk) and, where the
// system can do it in one call, has all the temporary files written to the
// disk, before the first of them replaces an older file. The temporary
// files are all in the current folder, RowStreams.tempFolder.
void CompleteRemainingFiles(bool replace) {
  bool anyComplete = false;
  for (PersonalEntry* entry = PersonalList; entry != nullptr;
       entry = entry->next) {
    PlatFile* stream = TakeRowStream(entry);
    if (entry->tempName.empty() || entry->completed || !replace ||
        entry->incomplete) {
      if (stream != nullptr) ClosePersonalFile(entry, stream);
      DropHeldRows(entry);
    } else {
      if (stream == nullptr) stream = OpenPersonalFile(entry);
      if (stream != nullptr) CompleteFile(entry, stream);
    }
    if (!entry->tempName.empty() && !entry->incomplete) anyComplete = true;
  }
  if (!replace || !anyComplete || RowStreams.tempFolder == nullptr ||
      PlatSyncFileSystem(RowStreams.tempFolder)) {
    return;
  }
  for (PersonalEntry* entry = PersonalList; entry != nullptr;
       entry = entry->next) {
    entry->incomplete = true;
  }
}

}  // namespace

void FinishPersonalFiles(bool replace) {
  PlatConsoleWrite("\nProcessing address list...\n");
  PlatConsoleWrite("Address:                     ");  // 21 blanks
  CompleteRemainingFiles(replace);
  std::set<std::string> folders;  // of the files that were replaced
  while (PersonalList != nullptr) {
    PersonalEntry* entry = PersonalList;
    // "\b" x 20 and "% 20s": the blank flag means nothing for a text.
    PlatConsolePrintf("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b%20s",
                      entry->address);
    const std::string& tempName = entry->tempName;
    if (!tempName.empty()) {
      // Only a complete file, on the disk, replaces the older one: an
      // incomplete one is deleted and the older file stays as it was.
      bool moved = replace && !entry->incomplete &&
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
  ReleasePersonalList();
  // The moves themselves reach the disk.
  for (const std::string& folder : folders) {
    if (!PlatSyncFolder(folder)) PlatReportFailureOnOwnLine("Can't write ", folder);
  }
  PlatConsoleWrite("\nProcessed.\n");
}
