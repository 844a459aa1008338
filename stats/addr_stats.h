// Per-address counters: the sorted, doubly linked list of AddrStats records
// with its finger CurrentStats, and the comparison of FidoNet addresses.
#ifndef KORVATH_STATS_ADDR_STATS_H_
#define KORVATH_STATS_ADDR_STATS_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/capacities.h"
#include "stats/traffic.h"

// zone:net/node.point as scanned with "%d:%d/%d.%d"; parts the scan does not
// reach are 0.
struct AddressKey {
  int32_t zone = 0;
  int32_t net = 0;
  int32_t node = 0;
  int32_t point = 0;
  auto operator<=>(const AddressKey&) const = default;
};

// The traffic cells of a record: N in, N out, A in, A out, ... F in, F out.
constexpr int kTrafficCellCount = 2 * kCategoryCount;

// The line size of the processors the tool runs on, for the record layout.
constexpr size_t kCacheLineBytes = 64;

// The counters a session adds to come first, at the start of a record
// aligned to a cache line: the sessions, the on-line time and the ten
// cells fill its first four lines exactly, so the counting of a session
// touches no line of the links, the text or the key, and the lookup of the
// address can fetch those four lines ahead of the session's transfers.
struct alignas(kCacheLineBytes) AddrStats {
  int32_t sessions;                      // ended sessions
  int32_t abortedSessions;               // of them aborted
  int64_t onlineSeconds;                 // from the traffic lines
  TrafficCell traffic[kTrafficCellCount];
  AddrStats* next;                       // next greater address, or null
  AddrStats* prev;                       // next smaller address, or null
  char address[kAddressMax];             // text of the line that made it, cut
  AddressKey key;                        // of the whole address text
};

// The record of the address looked up last; null when the list is empty and
// after a lookup that ran out of memory (FirstAddrStats still finds the
// list then).
extern AddrStats* CurrentStats;

// The pair of cells of each byte as a category letter, in the order of
// kAllCategories; kCategoryCount for a byte that is not one.
constexpr auto kCellPairOfByte = [] {
  struct Pairs {
    uint8_t of[256];
  } pairs{};
  for (uint8_t& pair : pairs.of) pair = kCategoryCount;
  for (uint8_t pair = 0; pair < kCategoryCount; ++pair) {
    pairs.of[static_cast<unsigned char>(kAllCategories[pair])] = pair;
  }
  return pairs;
}();

// Index of the cell of a category letter and direction; -1 for a letter
// that is not a category. Inline and one table look-up: the pass works it
// out for every transfer.
inline int TrafficCellIndex(FileCategory category, Direction direction) {
  const int pair = kCellPairOfByte.of[static_cast<unsigned char>(category)];
  if (pair == kCategoryCount) return -1;
  return 2 * pair + (direction == Direction::kInbound ? 0 : 1);
}

// Scans an address text with "%d:%d/%d.%d".
AddressKey ParseAddressKey(std::string_view address);
// -1, 0 or 1 as a is a smaller, the same or a greater address than b.
int CompareAddresses(const char* a, const char* b);

// A new record, not linked, with the text cut to 19 characters, the key of
// the whole text and every counter 0; null after "Memory error!\n" when
// memory runs out. A record that is never linked is freed with delete.
AddrStats* NewAddrStats(const char* address);
// Makes CurrentStats the record of the address (its whole text), inserting
// a new one at its place when there is none. When memory runs out,
// CurrentStats becomes null so that no count goes to another address; the
// list stays whole.
void FindOrInsertAddress(const char* address);
// An address as the lookup knows it, worked out from its whole text. A scan
// works it out ahead and keeps only the text a record keeps, so that the
// lookup of an address seen before costs one comparison and a long address
// is still told apart by its whole text.
struct AddressText {
  // Characters of the whole text, when it has fewer than kAddressMax;
  // kAddressMax: longer, so the text a record keeps is cut.
  size_t length = kAddressMax;
  uint32_t hash = 0;  // of the whole text, when it is kept whole
  // Of the whole text, when it is cut: only then can the kept text not give
  // it (a text kept whole gives its own key, parsed when it is needed).
  AddressKey key;
};
AddressText AddressTextOf(std::string_view address);
// The key of an address from the text a record keeps of it (whole or cut to
// 19 characters) and the AddressTextOf its whole text.
AddressKey KeyOfAddress(const char* kept, const AddressText& text);
// The same as FindOrInsertAddress, with the text a record keeps of the
// address and the AddressTextOf its whole text.
void FindOrInsertAddressText(const char* address, const AddressText& text);
// Adds one transfer to CurrentStats (nothing when it is null).
void AddTransfer(Direction direction, FileCategory category, int64_t size,
                 int32_t cps);
// Adds one transfer to record, with its seconds from TransferSeconds.
// Inline: the pass calls it for every transfer.
inline void AddTransferTo(AddrStats* record, Direction direction,
                          FileCategory category, int64_t size, int32_t cps,
                          double seconds) {
  const int cell = TrafficCellIndex(category, direction);
  if (cell < 0) return;
  AddToCell(&record->traffic[cell], size, cps, seconds);
}
// The record with the smallest address, or null.
AddrStats* FirstAddrStats();
// Frees every record; CurrentStats becomes null.
void ReleaseAddrStats();

// Tests: the nth following allocation fails, counting from 1 (0: none).
// Making a record is one allocation (for the list, taking it from a block
// of records); inserting one into the list is two, the record and then its
// index entry.
void FailNthAddrStatsAllocation(int n);

#endif  // KORVATH_STATS_ADDR_STATS_H_
