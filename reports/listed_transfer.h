// The texts of a transfer as the pass hands them over, and the record of a
// listed transfer that its rows (the files list's and the CSV's) are made
// from.
#ifndef KORVATH_REPORTS_LISTED_TRANSFER_H_
#define KORVATH_REPORTS_LISTED_TRANSFER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/capacities.h"
#include "platform/cpu.h"
#include "platform/text_search.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

// The texts of a transfer in buffers of the sizes the pass keeps them in,
// each terminated within its buffer, so that they are copied whole.
struct TransferTexts {
  const char (&date)[kDateMax];
  const char (&time)[kTimeMax];
  const char (&address)[kAddressMax];
  const char (&name)[kFileNameMax];  // upper case
};

// The length of a text kept in a fixed buffer, at most kSize - 1: eight
// bytes a step, the last step the buffer's last eight bytes (overlapping
// the step before), without the call of strnlen, which costs more than the
// search for texts this short.
template <size_t kSize>
inline size_t BufferTextLength(const char (&text)[kSize]) {
  if constexpr (std::endian::native == std::endian::little && kSize >= 8) {
    size_t at = 0;
    for (; at + 8 <= kSize; at += 8) {
      uint64_t word;
      std::memcpy(&word, text + at, 8);
      size_t zero = PlatFirstZeroByte(word);
      if (zero < 8) return at + zero;
    }
    if (at < kSize) {
      uint64_t word;
      std::memcpy(&word, text + kSize - 8, 8);
      size_t zero = PlatFirstZeroByte(word);
      if (zero < 8) return kSize - 8 + zero;
    }
    return kSize - 1;
  } else {
    size_t at = 0;
    while (at < kSize - 1 && text[at] != '\0') ++at;
    return at;
  }
}

// The eight bytes of a text buffer from at, loaded from the buffer itself:
// the last word, when fewer than eight bytes are left, is the buffer's last
// eight shifted so that its bytes from at keep their places and the missing
// ones are zero. A store of the word puts the bytes back where they were.
template <size_t kSize>
inline uint64_t WordAt(const char (&buffer)[kSize], size_t at) {
  static_assert(kSize >= 8);
  uint64_t word;
  if (at + 8 <= kSize) {
    std::memcpy(&word, buffer + at, 8);
  } else {
    std::memcpy(&word, buffer + kSize - 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      word >>= 8 * (at + 8 - kSize);
    } else {
      word <<= 8 * (at + 8 - kSize);
    }
  }
  return word;
}

// The texts in buffers of the sizes the pass keeps them in, each field on
// an eight-byte bound and the calendar date packed, so that the pass stores
// a transfer as twelve whole words loaded straight from where its texts
// are kept (listed_rows.cc).
struct alignas(16) ListedTransfer {
  char date[kDateMax];
  char datePad[16 - kDateMax];
  char time[kTimeMax];
  char timePad[16 - kTimeMax];
  char address[kAddressMax];
  char addressPad[24 - kAddressMax];
  char name[kFileNameMax];
  // The calendar date of the date text, and the category.
  int32_t year;
  uint8_t month;
  uint8_t day;
  bool known;
  FileCategory category;
  int64_t size;
  int32_t cps;
  Direction direction;

  TransferTexts Texts() const {
    return TransferTexts{date, time, address, name};
  }
  CalendarDate Calendar() const {
    return CalendarDate{known, year, month, day};
  }
};
static_assert(sizeof(ListedTransfer) == 96);
static_assert(offsetof(ListedTransfer, time) == 16 &&
              offsetof(ListedTransfer, address) == 32 &&
              offsetof(ListedTransfer, name) == 56 &&
              offsetof(ListedTransfer, year) == 72 &&
              offsetof(ListedTransfer, size) == 80 &&
              offsetof(ListedTransfer, cps) == 88 &&
              sizeof(Direction) == 4);

// The packed words of a record's last sixteen bytes.
struct ListedTransferTail {
  int32_t year;
  uint8_t month;
  uint8_t day;
  bool known;
  FileCategory category;
};
struct ListedTransferRate {
  int32_t cps;
  Direction direction;
};
static_assert(sizeof(ListedTransferTail) == 8 && sizeof(ListedTransferRate) == 8);
static_assert(offsetof(ListedTransfer, category) ==
              offsetof(ListedTransfer, year) + offsetof(ListedTransferTail, category));

template <typename Packed>
inline uint64_t WordOfListedPacked(const Packed& packed) {
  uint64_t word;
  std::memcpy(&word, &packed, sizeof word);
  return word;
}

// Stores the transfer into record as twelve words, each loaded straight
// from the pass's buffers, so that the bytes of a slot past its text's
// buffer are zero: a record built field by field and then copied
// would be read back before its stores have settled, which costs the pass
// a stall on every word. kPastCache: the stores bypass the cache (for a
// batch, whose lines were last read by a thread on another processor).
template <bool kPastCache>
inline void StoreListedTransfer(ListedTransfer* record, const TransferTexts& texts,
                         const CalendarDate* calendar, Direction direction,
                         int64_t size, int32_t cps, FileCategory category) {
  ListedTransferTail tail{0, 0, 0, false, category};
  if (calendar != nullptr) {
    tail.year = calendar->year;
    tail.month = static_cast<uint8_t>(calendar->month);
    tail.day = static_cast<uint8_t>(calendar->day);
    tail.known = calendar->known;
  }
  char* out = reinterpret_cast<char*>(record);
  auto store = [out](size_t at, uint64_t word) {
    if constexpr (kPastCache) {
      PlatStreamStore64(out + at, word);
    } else {
      std::memcpy(out + at, &word, sizeof word);
    }
  };
  // The buffers' places are taken before the first store, which could
  // otherwise be where they are kept.
  const char(&date)[kDateMax] = texts.date;
  const char(&time)[kTimeMax] = texts.time;
  const char(&address)[kAddressMax] = texts.address;
  const char(&name)[kFileNameMax] = texts.name;
  store(offsetof(ListedTransfer, date), WordAt(date, 0));
  store(offsetof(ListedTransfer, date) + 8, WordAt(date, 8));
  store(offsetof(ListedTransfer, time), WordAt(time, 0));
  store(offsetof(ListedTransfer, time) + 8, WordAt(time, 8));
  store(offsetof(ListedTransfer, address), WordAt(address, 0));
  store(offsetof(ListedTransfer, address) + 8, WordAt(address, 8));
  store(offsetof(ListedTransfer, address) + 16, WordAt(address, 16));
  store(offsetof(ListedTransfer, name), WordAt(name, 0));
  store(offsetof(ListedTransfer, name) + 8, WordAt(name, 8));
  store(offsetof(ListedTransfer, year), WordOfListedPacked(tail));
  store(offsetof(ListedTransfer, size), static_cast<uint64_t>(size));
  store(offsetof(ListedTransfer, cps),
        WordOfListedPacked(ListedTransferRate{cps, direction}));
}

#endif  // KORVATH_REPORTS_LISTED_TRANSFER_H_
