// The row of one transfer in the files list, written by hand straight into
// the stream's buffer: it is the commonest line the tool writes.
#include "reports/files_list_row.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "platform/text_search.h"
#include "reports/format.h"

namespace {

// Writes a text kept in a fixed buffer right-aligned in kWidth columns (a
// longer one whole) and gives its end. The whole buffer is copied in one
// move, so the bytes after the text spill past the field: each later field
// is written over them, and the row ends before the spill of the last.
template <size_t kWidth, size_t kSize>
char* PutBufferRight(char* at, const char (&text)[kSize], size_t length) {
  if (length < kWidth) {
    std::memset(at, ' ', kWidth);
    at += kWidth - length;
  }
  std::memcpy(at, text, kSize);
  return at + length;
}

}  // namespace

// "%s %s %20s %s %12s % 10s % 5d\n": the blank flag has no effect on a
// text, so the size column is "%10s". Written by hand rather than through
// snprintf, straight into the stream's buffer: this row is the commonest
// line the tool writes. Every text comes from a buffer of at most
// kRowTextMax bytes, so a row, spills included, is shorter than kRowMax.
void WriteFilesListRow(PlatFile* stream, const TransferTexts& texts,
                       Direction direction, int64_t size, int32_t cps,
                       char* lineBuffer) {
  constexpr size_t kRowTextMax = kSizeTextMax > kNumberTextMax ? kSizeTextMax
                                                               : kNumberTextMax;
  constexpr size_t kRowMax = 8 * (kRowTextMax + 1);
  static_assert(kRowMax < kLineBufferSize);
  static_assert(BlankedSize::kMove <= kRowTextMax);
  BlankedSize sizeText;
  MakeBlankedSize(&sizeText, static_cast<uint64_t>(size));
  char* start = PlatLineRoom(stream, kRowMax);
  if (start == nullptr) start = lineBuffer;
  char* at = start;
  at = PutBufferRight<0>(at, texts.date, BufferTextLength(texts.date));
  *at++ = ' ';
  at = PutBufferRight<0>(at, texts.time, BufferTextLength(texts.time));
  *at++ = ' ';
  at = PutBufferRight<20>(at, texts.address, BufferTextLength(texts.address));
  *at++ = ' ';
  std::memcpy(at, direction == Direction::kInbound ? "=>" : "<=", 2);
  at += 2;
  *at++ = ' ';
  at = PutBufferRight<12>(at, texts.name, BufferTextLength(texts.name));
  *at++ = ' ';
  at = PutSizeRight(at, sizeText, 10);
  *at++ = ' ';
  // "% 5d": a rate of 0 to 9999 is a blank and at most four digits, which
  // end at the fifth column; other rates through NumberText.
  if (cps >= 0 && cps <= 9999) {
    std::memset(at, ' ', 5);
    at += 5;
    PutDigitsBefore(at, static_cast<uint64_t>(cps));
  } else {
    char digits[kNumberTextMax];
    at = PutRight(at, NumberText(cps, true, digits), 5);
  }
  size_t rowSize = static_cast<size_t>(at - start);
  if (start != lineBuffer) {
    PlatEndLineInRoom(stream, rowSize);
    return;
  }
  *at++ = '\n';
  PlatWriteLine(stream, std::string_view(lineBuffer, rowSize + 1));
}

