// The row of one transfer in the files list, "%s %s %20s %s %12s % 10s % 5d".
#ifndef KORVATH_REPORTS_FILES_LIST_ROW_H_
#define KORVATH_REPORTS_FILES_LIST_ROW_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/capacities.h"
#include "platform/text_search.h"
#include "stats/traffic.h"

struct PlatFile;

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

struct ListedTransfer;

// Writes the row to stream, formatted in the stream's buffer, or through
// lineBuffer (kLineBufferSize bytes) when the buffer has no room.
void WriteFilesListRow(PlatFile* stream, const TransferTexts& texts,
                       Direction direction, int64_t size, int32_t cps,
                       char* lineBuffer);
// The rows of records[0, count) (stored by StoreListedTransfer), each as
// WriteFilesListRow writes it, formatted a run of rows at a time in the
// stream's buffer (or through lineBuffer).
void WriteFilesListRows(PlatFile* stream, const ListedTransfer* records,
                        size_t count, char* lineBuffer);

#endif  // KORVATH_REPORTS_FILES_LIST_ROW_H_
