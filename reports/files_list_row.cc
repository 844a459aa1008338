// The row of one transfer in the files list, written by hand straight into
// the stream's buffer: it is the commonest line the tool writes.
#include "reports/files_list_row.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/format.h"
#include "reports/listed_transfer.h"

namespace {

// The longest row: the texts of full buffers, a size text and a rate of
// the widest, the separators and CR LF. The moves of fixed sizes below
// spill past a field's end only into the fields after it, within the row.
constexpr size_t kRowMax = (kDateMax - 1) + 1 + (kTimeMax - 1) + 1 + 20 + 4 +
                           (kFileNameMax - 1) + 1 + (kSizeTextMax - 1) + 1 +
                           kNumberTextMax + 2;
// The rows of a run are formatted in one room of the stream's buffer: the
// buffer is asked for room once a run, not once a row.
constexpr size_t kRunRows = 16;
static_assert(kRunRows * kRowMax <= kLineBufferSize);

// The length of the text in a record's slot of kSlot bytes, from a buffer
// of kSize: the place of the slot's first zero byte, which the buffer's
// terminator (or the zeros after the buffer) puts within kSize - 1 bytes
// of the start; a buffer without a terminator gives kSize - 1, as
// BufferTextLength does.
template <size_t kSize, size_t kSlot>
size_t SlotTextLength(const char* slot) {
  static_assert(kSize <= kSlot && kSlot >= 16 && kSlot <= 24);
  uint32_t zeros = PlatBytesEqual16(slot, '\0');
  if constexpr (kSize > 16) zeros |= PlatBytesEqual16(slot + kSlot - 16, '\0')
                                     << (kSlot - 16);
  return static_cast<size_t>(
      std::countr_zero(zeros | uint32_t{1} << (kSize - 1)));
}

// "%s %s %20s %s %12s % 10s % 5d\n" of the record at `at`, CR LF ending
// it, and gives the row's end. The blank flag has no effect on a text, so
// the size column is "%10s". Each text is copied as its whole slot, so
// that every move has a fixed size; the bytes after a text are written over
// by the fields that follow.
char* PutRow(char* at, const ListedTransfer& record) {
  const char* slots = reinterpret_cast<const char*>(&record);
  const char* date = slots + offsetof(ListedTransfer, date);
  const char* time = slots + offsetof(ListedTransfer, time);
  const char* address = slots + offsetof(ListedTransfer, address);
  const char* name = slots + offsetof(ListedTransfer, name);
  static_assert(offsetof(ListedTransfer, time) -
                        offsetof(ListedTransfer, date) == 16 &&
                offsetof(ListedTransfer, address) -
                        offsetof(ListedTransfer, time) == 16 &&
                offsetof(ListedTransfer, name) -
                        offsetof(ListedTransfer, address) == 24 &&
                offsetof(ListedTransfer, year) -
                        offsetof(ListedTransfer, name) == 16);
  // The lengths are found before the first store into the row, which
  // could otherwise be where the record is and have it read again.
  size_t dateLength = SlotTextLength<kDateMax, 16>(date);
  size_t timeLength = SlotTextLength<kTimeMax, 16>(time);
  size_t addressLength = SlotTextLength<kAddressMax, 24>(address);
  size_t nameLength = SlotTextLength<kFileNameMax, 16>(name);
  std::memcpy(at, date, 16);
  at += dateLength;
  *at++ = ' ';
  std::memcpy(at, time, 16);
  at += timeLength;
  *at++ = ' ';
  // "%20s": every address text is shorter than the field.
  static_assert(kAddressMax - 1 < 20);
  std::memset(at, ' ', 20);
  std::memcpy(at + 20 - addressLength, address, 24);
  at += 20;
  std::memcpy(at, record.direction == Direction::kInbound ? " => " : " <= ",
              4);
  at += 4;
  // "%12s": a name of 12 characters or more is written whole.
  size_t pad = nameLength < 12 ? 12 - nameLength : 0;
  std::memset(at, ' ', 12);
  std::memcpy(at + pad, name, 16);
  at += pad + nameLength;
  *at++ = ' ';
  at = PutSizeRight10(at, static_cast<uint64_t>(record.size));
  *at++ = ' ';
  // "% 5d": a rate of 0 to 9999 is a blank and at most four digits, which
  // end at the fifth column; other rates through NumberText.
  int32_t cps = record.cps;
  if (cps >= 0 && cps <= 9999) {
    std::memset(at, ' ', 5);
    at += 5;
    PutDigitsBefore(at, static_cast<uint64_t>(cps));
  } else {
    char digits[kNumberTextMax];
    at = PutRight(at, NumberText(cps, true, digits), 5);
  }
  std::memcpy(at, "\r\n", 2);
  return at + 2;
}

}  // namespace

void WriteFilesListRow(PlatFile* stream, const TransferTexts& texts,
                       Direction direction, int64_t size, int32_t cps,
                       char* lineBuffer) {
  ListedTransfer record;
  StoreListedTransfer<false>(&record, texts, nullptr, direction, size, cps,
                             FileCategory{});
  WriteFilesListRows(stream, &record, 1, lineBuffer);
}

void WriteFilesListRows(PlatFile* stream, const ListedTransfer* records,
                        size_t count, char* lineBuffer) {
  while (count > 0) {
    size_t rows = count < kRunRows ? count : kRunRows;
    char* start = PlatRoom(stream, rows * kRowMax);
    char* at = start == nullptr ? lineBuffer : start;
    char* runStart = at;
    for (size_t i = 0; i < rows; ++i) at = PutRow(at, records[i]);
    size_t used = static_cast<size_t>(at - runStart);
    if (start != nullptr) {
      PlatEndRoom(stream, used);
    } else {
      PlatWriteRaw(stream, lineBuffer, used);
    }
    records += rows;
    count -= rows;
  }
}
