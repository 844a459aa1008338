// The personal address list of /p:: the addresses that get personal
// statistics files, each with its file name and its file categories.
#ifndef KORVATH_STATS_PERSONAL_LIST_H_
#define KORVATH_STATS_PERSONAL_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/run_settings.h"
#include "stats/addr_stats.h"

struct PlatFile;

constexpr size_t kPersonalAddressMax = 24;     // 23 characters
constexpr size_t kPersonalCategoriesMax = 8;   // 7 characters

struct PersonalEntry {
  PersonalEntry* next = nullptr;              // entry of the following line
  char address[kPersonalAddressMax] = {};     // field 1, cut to fit
  std::string fileName;                       // field 2, whole
  std::string tempName;                       // empty until the file exists
  char categories[kPersonalCategoriesMax] = {};  // field 3, upper case
  AddressKey key;                             // of the whole field 1
  bool fileFailed = false;  // its temporary file could not be made: no file
  // A write, reopening or close of its temporary file failed: the file is
  // incomplete and replaces nothing.
  bool incomplete = false;
  // Its footer and period line are written and its file closed: nothing
  // more goes into it.
  bool completed = false;
  PlatFile* rowStream = nullptr;  // its file, while kept open for rows
  // Rows that came while its file was closed, for its next open.
  std::string heldRows;
  uint64_t rowStreamUse = 0;      // when a row last used rowStream
};

// The personal files kept open from one row to the next, at most
// kPersonalRowStreamsMax, the least recently used closed for another
// (reports/personal_files.cc keeps them).
constexpr int kPersonalRowStreamsMax = 64;
// The rows held for closed files, all of them together, at most.
constexpr size_t kPersonalHeldRowsMax = 1 << 20;
struct PersonalRowStreams {
  PersonalEntry* entries[kPersonalRowStreamsMax] = {};  // rowStream open
  int count = 0;
  uint64_t uses = 0;  // rows written through them so far
  size_t heldBytes = 0;  // of the heldRows of every entry
  // The folder of the temporary files, opened before the first of them is
  // made, for the flush of its file system before the moves; null until
  // then, and where each file is flushed on its own.
  PlatFile* tempFolder = nullptr;
  bool tempFolderTried = false;
};

// First entry, in file order; null without a list.
extern PersonalEntry* PersonalList;
extern PersonalRowStreams RowStreams;

// Holds when the summary, the info or the JSON stream is open, the personal
// list has an entry or the daily table or the HTML page was asked for;
// evaluated afresh at every call. Inline: the pass asks for every
// transfer and session.
inline bool StatisticsWanted() {
  return Settings.summaryStream != nullptr || Settings.infoStream != nullptr ||
         Settings.jsonStream != nullptr || PersonalList != nullptr ||
         !Settings.dailyPath.empty() || !Settings.htmlPath.empty();
}

// Reads Settings.addressListPath into PersonalList: "\nLoading address
// list...\n", one entry per line piece, "Loaded.\n"; "Can't open %s\n" when
// the file can't be opened. Running out of memory stops the loading after
// "Memory error!\n"; the entries read so far stay in the list.
void LoadPersonalList();
// The first entry whose address is the same address, or null.
PersonalEntry* FindPersonalEntry(const char* address);
// The same for the key of an address.
PersonalEntry* FindPersonalEntry(const AddressKey& key);
// Frees every entry, closing a file kept open (any other file is left as
// it is) and the folder of the temporary files; PersonalList becomes null.
void ReleasePersonalList();

// Tests: the nth following entry allocation of LoadPersonalList fails,
// counting from 1 (0: none).
void FailNthPersonalEntryAllocation(int n);

#endif  // KORVATH_STATS_PERSONAL_LIST_H_
