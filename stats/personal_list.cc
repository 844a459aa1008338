// The personal address list of /p:: read once before the log pass, one entry
// per line piece, and searched by address for the personal files.
#include "stats/personal_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/run_failures.h"
#include "settings/run_settings.h"
#include "templates/template_scan.h"

PersonalEntry* PersonalList = nullptr;
PersonalRowStreams RowStreams;

namespace {

int FailCountdown = 0;  // test switch: entry allocations until one fails

// The lookup of the log pass, one for each transfer row: the first entry of
// each address, sorted by key, built at the first lookup after the list
// changed. Without the memory for it the lookup walks the list.
struct EntryIndex {
  std::vector<std::pair<AddressKey, PersonalEntry*>> byKey;
  bool built = false;
  bool failed = false;               // no memory for byKey: walk the list
  PersonalEntry* last = nullptr;     // found last: the rows of an address
                                     // come together in its sessions
};
EntryIndex Index;

void ForgetIndex() { Index = EntryIndex(); }

void BuildIndex() {
  Index.built = true;
  try {
    for (PersonalEntry* entry = PersonalList; entry != nullptr;
         entry = entry->next) {
      Index.byKey.emplace_back(entry->key, entry);
    }
  } catch (const std::bad_alloc&) {
    Index.byKey = {};
    Index.failed = true;
    return;
  }
  // Of entries with the same address the first in the file counts: the
  // stable sort keeps them in file order, and unique keeps the first.
  auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(Index.byKey.begin(), Index.byKey.end(), byKey);
  auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
  Index.byKey.erase(
      std::unique(Index.byKey.begin(), Index.byKey.end(), sameKey),
      Index.byKey.end());
}

PersonalEntry* WalkList(const AddressKey& key) {
  for (PersonalEntry* entry = PersonalList; entry != nullptr;
       entry = entry->next) {
    if (entry->key == key) return entry;
  }
  return nullptr;
}

// A new entry, or null when memory runs out (or the test switch says so).
PersonalEntry* NewEntry() {
  if (FailCountdown > 0 && --FailCountdown == 0) return nullptr;
  return new (std::nothrow) PersonalEntry;
}

// Fills an entry from one line piece scanned with "%s %s %s": address, file
// name, categories; fields the piece lacks stay empty, anything after the
// third is ignored. False when memory runs out.
bool ReadEntry(std::string_view piece, PersonalEntry* entry) {
  // The scanner reads a NUL as a character; the line ends there.
  size_t nul = piece.find('\0');
  if (nul != std::string_view::npos) piece = piece.substr(0, nul);
  std::string address;
  try {
    const ScanField fields[] = {
        ScanString(&address), ScanString(&entry->fileName),
        ScanText(entry->categories, kPersonalCategoriesMax)};
    ScanTemplate(piece, "%s %s %s", fields, sizeof fields / sizeof fields[0]);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The address text is cut to the 23 characters of its field; its key is
  // that of the whole text, as the address statistics take it.
  size_t length = address.size();
  if (length > kPersonalAddressMax - 1) length = kPersonalAddressMax - 1;
  std::memcpy(entry->address, address.data(), length);
  entry->address[length] = '\0';
  entry->key = ParseAddressKey(address.c_str());
  UpperCaseInPlace(entry->categories);
  return true;
}

}  // namespace

void LoadPersonalList() {
  ForgetIndex();
  PlatConsoleWrite("\nLoading address list...\n");
  PlatFile* file = PlatOpenTextRead(Settings.addressListPath.c_str());
  if (file == nullptr) {
    // "Can't open %s\n", with the path whole.
    PlatReportFailure("Can't open ", Settings.addressListPath);
    return;
  }
  PersonalEntry** tail = &PersonalList;
  while (*tail != nullptr) tail = &(*tail)->next;
  PersonalEntry** first = tail;
  std::string_view piece;
  bool outOfMemory = false;
  while (!outOfMemory && PlatReadLinePiece(file, &piece)) {
    PersonalEntry* entry = NewEntry();
    if (entry == nullptr || !ReadEntry(piece, entry)) {
      delete entry;
      outOfMemory = true;
      break;
    }
    *tail = entry;
    tail = &entry->next;
  }
  bool readFailed = PlatReadFailed(file);
  PlatClose(file);
  if (readFailed) {
    // "Can't read %s\n": the run goes on as without the list.
    while (*first != nullptr) {
      PersonalEntry* next = (*first)->next;
      delete *first;
      *first = next;
    }
    PlatReportFailure("Can't read ", Settings.addressListPath);
    return;
  }
  // Out of memory the loading stops; the entries read so far are used.
  if (outOfMemory) {
    PlatReportMemoryError();
  } else {
    PlatConsoleWrite("Loaded.\n");
  }
}

PersonalEntry* FindPersonalEntry(const char* address) {
  // Without a list, skip parsing the address.
  if (PersonalList == nullptr) return nullptr;
  return FindPersonalEntry(ParseAddressKey(address));
}

PersonalEntry* FindPersonalEntry(const AddressKey& key) {
  if (PersonalList == nullptr) return nullptr;
  if (Index.last != nullptr && Index.last->key == key) return Index.last;
  if (!Index.built) BuildIndex();
  if (Index.failed) return WalkList(key);
  auto found = std::lower_bound(
      Index.byKey.begin(), Index.byKey.end(), key,
      [](const auto& item, const AddressKey& k) { return item.first < k; });
  if (found == Index.byKey.end() || !(found->first == key)) return nullptr;
  Index.last = found->second;
  return found->second;
}

void ReleasePersonalList() {
  while (PersonalList != nullptr) {
    PersonalEntry* next = PersonalList->next;
    PlatClose(PersonalList->rowStream);
    delete PersonalList;
    PersonalList = next;
  }
  PlatClose(RowStreams.tempFolder);
  RowStreams = PersonalRowStreams();
  ForgetIndex();
}

void FailNthPersonalEntryAllocation(int n) { FailCountdown = n; }
