// Per-address counters: the sorted, doubly linked list of AddrStats records
// with its finger CurrentStats, an ordered index beside it for the lookups,
// and the comparison of FidoNet addresses.
#include "stats/addr_stats.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <memory_resource>
#include <new>
#include <string_view>

#include "base/text.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "platform/run_failures.h"
#include "templates/template_scan.h"

AddrStats* CurrentStats = nullptr;

namespace {

// Address texts seen before, each with its record: the same whole text
// always has the same key, so an address line of a known address costs a
// hash and one comparison instead of a scan and a walk of the index. Only
// texts kept whole go in; a cut one, which several addresses may share,
// goes by the key of its whole text. Open addressing, filled at most to
// three quarters; later texts go by key alone.
constexpr size_t kTextSlotCount = 4096;  // a power of two
constexpr size_t kTextSlotsFilledMax = kTextSlotCount / 4 * 3;
// 32 bytes: in the aligned table, half a cache line that one read brings
// whole.
struct TextSlot {
  char text[kAddressMax];
  AddrStats* record;  // null: the slot is free
};
static_assert(sizeof(TextSlot) == 32);

// The records of the list are made in blocks, one allocation for
// kRecordsPerBlock addresses: the records of a log lie side by side, each
// in whole cache lines, not among the allocator's headers and the index's
// nodes. Memory still grows only with the addresses; the blocks are freed
// together.
constexpr size_t kRecordsPerBlock = 64;
struct RecordBlock {
  AddrStats records[kRecordsPerBlock];
  RecordBlock* older = nullptr;
  size_t used = 0;
};

struct AddrStatsState {
  // Every record of the list by its key. The list order, its links and the
  // finger are exactly what a walk from the finger would give; the index
  // only finds a record and its neighbours without re-scanning texts on a
  // log with thousands of addresses. Its entries are taken from a memory
  // resource that hands out growing chunks and frees them together: the
  // index only grows until the records are released, so an entry costs no
  // call of the allocator, and the index's memory still grows only with
  // the addresses.
  std::pmr::monotonic_buffer_resource indexMemory;
  std::pmr::map<AddressKey, AddrStats*> index{&indexMemory};
  int failCountdown = 0;  // test switch: allocations until one fails
  size_t textSlotsFilled = 0;
  RecordBlock* newestBlock = nullptr;  // the one records are taken from
  alignas(kCacheLineBytes) TextSlot textSlots[kTextSlotCount];
};
AddrStatsState State;

uint64_t LoadWord(const char* data, size_t size) {
  uint64_t word = 0;
  std::memcpy(&word, data, size);
  return word;
}

// Whether the slot's text is text, of length bytes (fewer than
// kAddressMax): its terminator, then the bytes as the hash loads them, in
// at most three overlapping words, without the call of memcmp.
bool SlotHoldsText(const TextSlot& slot, const char* text, size_t length) {
  static_assert(kAddressMax - 1 <= 3 * sizeof(uint64_t));
  if (slot.text[length] != '\0') return false;
  const char* kept = slot.text;
  if (length >= sizeof(uint64_t)) {
    const size_t last = length - sizeof(uint64_t);
    const size_t middle = length > 2 * sizeof(uint64_t) ? sizeof(uint64_t) : 0;
    return LoadWord(kept, 8) == LoadWord(text, 8) &&
           LoadWord(kept + last, 8) == LoadWord(text + last, 8) &&
           LoadWord(kept + middle, 8) == LoadWord(text + middle, 8);
  }
  if (length >= sizeof(uint32_t)) {
    const size_t last = length - sizeof(uint32_t);
    return LoadWord(kept, 4) == LoadWord(text, 4) &&
           LoadWord(kept + last, 4) == LoadWord(text + last, 4);
  }
  return std::memcmp(kept, text, length) == 0;
}

// The slot that holds this text, or the free one where it would go. The
// text has fewer than kAddressMax characters and the hash of AddressTextOf.
TextSlot* TextSlotOf(const char* text, size_t length, uint32_t hash) {
  for (size_t at = hash;; ++at) {
    TextSlot& slot = State.textSlots[at % kTextSlotCount];
    if (slot.record == nullptr || SlotHoldsText(slot, text, length))
      return &slot;
  }
}

void RememberText(TextSlot* slot, const char* text, size_t length) {
  if (slot == nullptr || CurrentStats == nullptr ||
      State.textSlotsFilled >= kTextSlotsFilledMax)
    return;
  std::memcpy(slot->text, text, length);
  slot->text[length] = '\0';
  slot->record = CurrentStats;
  ++State.textSlotsFilled;
}

// Makes record the current one and asks for its counters to be fetched: a
// known address is found by its text alone, so nothing has read the record
// yet, and the session's transfers and its end come some lines later.
void MakeCurrent(AddrStats* record) {
  CurrentStats = record;
  const char* counters = reinterpret_cast<const char*>(record);
  static_assert(offsetof(AddrStats, next) % kCacheLineBytes == 0);
  for (size_t at = 0; at < offsetof(AddrStats, next); at += kCacheLineBytes) {
    PlatPrefetchForWrite(counters + at);
  }
}

// The hash of a text of fewer than kAddressMax characters from at most
// three overlapping words that together hold every byte, each word mixed by
// its own multiplier, then the bits folded down: a few instructions where a
// byte loop costs a multiplication per character. Within the process only:
// it decides where a text lies in the table, nothing that is written.
uint32_t HashOfShortText(std::string_view text) {
  static_assert(kAddressMax - 1 <= 3 * sizeof(uint64_t));
  const char* data = text.data();
  const size_t size = text.size();
  uint64_t first = 0;
  uint64_t last = 0;
  uint64_t middle = 0;
  if (size >= sizeof(uint64_t)) {
    first = LoadWord(data, sizeof(uint64_t));
    last = LoadWord(data + size - sizeof(uint64_t), sizeof(uint64_t));
    if (size > 2 * sizeof(uint64_t))
      middle = LoadWord(data + sizeof(uint64_t), sizeof(uint64_t));
  } else if (size >= sizeof(uint32_t)) {
    first = LoadWord(data, sizeof(uint32_t));
    last = LoadWord(data + size - sizeof(uint32_t), sizeof(uint32_t));
  } else if (size > 0) {
    first = LoadWord(data, 1) | LoadWord(data + size / 2, 1) << 8 |
            LoadWord(data + size - 1, 1) << 16;
  }
  uint64_t hash = (first * 0x9E3779B97F4A7C15u) ^
                  (last * 0xC2B2AE3D27D4EB4Fu) ^
                  (middle * 0x165667B19E3779F9u) ^ size;
  hash ^= hash >> 32;
  hash *= 0xD6E8FEB86659FD93u;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

// True when the test switch makes this allocation fail.
bool InjectedAllocationFailure() {
  if (State.failCountdown <= 0) return false;
  return --State.failCountdown == 0;
}

// Enters the record into the index before hint; false when memory runs out.
bool IndexRecord(std::pmr::map<AddressKey, AddrStats*>::iterator hint,
                 AddrStats* record) {
  if (InjectedAllocationFailure()) return false;
  try {
    State.index.emplace_hint(hint, record->key, record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A record of the list with every field 0, from the newest block or a new
// one; null when memory runs out.
AddrStats* TakeRecord() {
  if (InjectedAllocationFailure()) return nullptr;
  RecordBlock* block = State.newestBlock;
  if (block == nullptr || block->used == kRecordsPerBlock) {
    // The records are set as they are taken: only those used are written.
    block = new (std::nothrow) RecordBlock;
    if (block == nullptr) return nullptr;
    block->older = State.newestBlock;
    State.newestBlock = block;
  }
  AddrStats* record = &block->records[block->used++];
  *record = AddrStats{};
  return record;
}

// Gives back the record taken last, which was never linked.
void GiveBackRecord() { --State.newestBlock->used; }

// The record made, not linked, keeping address cut to 19 characters, with
// the given key (that of the whole text) and every counter 0; null after
// "Memory error!\n" when there is none.
AddrStats* MadeRecord(AddrStats* record, const char* address,
                      const AddressKey& key) {
  if (record == nullptr) {
    PlatReportMemoryError();
    return nullptr;
  }
  record->next = nullptr;
  record->prev = nullptr;
  CopyCut(record->address, address);
  record->key = key;
  return record;
}

}  // namespace

namespace {

// Reads a part of an address of plain digits at *at, 1 to 9 of them (a
// value in the int range, as "%d" reads it), and moves *at past it; false,
// with *at anywhere, for anything else.
bool ReadPlainPart(std::string_view text, size_t* at, int32_t* part) {
  constexpr size_t kDigitsMax = 9;
  const size_t start = *at;
  int32_t value = 0;
  while (*at < text.size() && IsAsciiDigit(text[*at])) {
    if (*at - start == kDigitsMax) return false;
    value = value * 10 + (text[*at] - '0');
    ++*at;
  }
  *part = value;
  return *at != start;
}

// The key of an address that is exactly "zone:net/node" or
// "zone:net/node.point" in plain digits, into *key; false for any other
// text, which the template scan reads.
bool ReadPlainAddress(std::string_view text, AddressKey* key) {
  size_t at = 0;
  AddressKey read;
  if (!ReadPlainPart(text, &at, &read.zone) || at == text.size() ||
      text[at++] != ':' || !ReadPlainPart(text, &at, &read.net) ||
      at == text.size() || text[at++] != '/' ||
      !ReadPlainPart(text, &at, &read.node)) {
    return false;
  }
  if (at != text.size() &&
      (text[at++] != '.' || !ReadPlainPart(text, &at, &read.point) ||
       at != text.size())) {
    return false;
  }
  *key = read;
  return true;
}

}  // namespace

AddressKey ParseAddressKey(std::string_view address) {
  AddressKey key;
  // The common address, parsed by hand: the scan of the template reads the
  // same numbers from it at ten times the cost, once for every address.
  if (ReadPlainAddress(address, &key)) return key;
  const ScanField fields[] = {ScanInt(&key.zone), ScanInt(&key.net),
                              ScanInt(&key.node), ScanInt(&key.point)};
  ScanTemplate(address, "%d:%d/%d.%d", fields,
               sizeof fields / sizeof fields[0]);
  return key;
}

int CompareAddresses(const char* a, const char* b) {
  AddressKey keyA = ParseAddressKey(a);
  AddressKey keyB = ParseAddressKey(b);
  if (keyA < keyB) return -1;
  return keyA == keyB ? 0 : 1;
}

AddrStats* NewAddrStats(const char* address) {
  return MadeRecord(
      InjectedAllocationFailure() ? nullptr : new (std::nothrow) AddrStats{},
      address, ParseAddressKey(address));
}

AddressText AddressTextOf(std::string_view address) {
  AddressText text;
  if (address.size() >= kAddressMax) {
    text.key = ParseAddressKey(address);
    return text;
  }
  text.length = address.size();
  text.hash = HashOfShortText(address);
  return text;
}

AddressKey KeyOfAddress(const char* kept, const AddressText& text) {
  return text.length < kAddressMax ? ParseAddressKey(kept) : text.key;
}

void FindOrInsertAddress(const char* address) {
  FindOrInsertAddressText(address, AddressTextOf(address));
}

void FindOrInsertAddressText(const char* address, const AddressText& text) {
  const size_t length = text.length;
  TextSlot* slot =
      length < kAddressMax ? TextSlotOf(address, length, text.hash) : nullptr;
  if (slot != nullptr && slot->record != nullptr) {
    MakeCurrent(slot->record);
    return;
  }
  AddressKey key = KeyOfAddress(address, text);
  // The address of the session in progress again: no lookup.
  if (CurrentStats != nullptr && CurrentStats->key == key) {
    RememberText(slot, address, length);
    return;
  }
  auto right = State.index.lower_bound(key);
  if (right != State.index.end() && right->first == key) {
    MakeCurrent(right->second);
    RememberText(slot, address, length);
    return;
  }
  // Out of memory: the list stays whole and no record is current, so no
  // count of this session goes to another address.
  CurrentStats = nullptr;
  AddrStats* record = MadeRecord(TakeRecord(), address, key);
  if (record == nullptr) return;
  AddrStats* next = right == State.index.end() ? nullptr : right->second;
  AddrStats* prev =
      right == State.index.begin() ? nullptr : std::prev(right)->second;
  if (!IndexRecord(right, record)) {
    GiveBackRecord();
    PlatReportMemoryError();
    return;
  }
  record->prev = prev;
  record->next = next;
  if (prev != nullptr) prev->next = record;
  if (next != nullptr) next->prev = record;
  CurrentStats = record;
  RememberText(slot, address, length);
}

void AddTransfer(Direction direction, FileCategory category, int64_t size,
                 int32_t cps) {
  if (CurrentStats != nullptr) {
    AddTransferTo(CurrentStats, direction, category, size, cps,
                  TransferSeconds(size, cps));
  }
}

AddrStats* FirstAddrStats() {
  return State.index.empty() ? nullptr : State.index.begin()->second;
}

void ReleaseAddrStats() {
  while (RecordBlock* block = State.newestBlock) {
    State.newestBlock = block->older;
    delete block;
  }
  State.index.clear();
  State.indexMemory.release();
  for (TextSlot& slot : State.textSlots) slot.record = nullptr;
  State.textSlotsFilled = 0;
  CurrentStats = nullptr;
}

void FailNthAddrStatsAllocation(int n) { State.failCountdown = n; }
