// Tests of the files list: the frame's totals beyond 32 bits and averages
// beyond the int32 range, and the row of a transfer.
#include "reports/files_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/capacities.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/files_list_row.h"
#include "reports/format.h"
#include "reports/listed_transfer.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"
#include "tests/test_util.h"

namespace {

TEST(WriteFilesListFooter, PrintsWholeSumsAndClampedAverages) {
  ScopedTempDir dir;
  ResetRunTotals();
  PlatFile* stream = PlatCreateText("files.txt");
  FileTotals.inbound = {2, 3000000000, 1.0};   // 3e9 CPS: clamped
  FileTotals.outbound = {1, 3000000000, 2.0};
  WriteFilesListFooter(stream);
  PlatClose(stream);
  std::string list = ReadFile("files.txt");
  // 6e9 bytes: the whole 64-bit sum, not the sum modulo 2^32 (1626M).
  EXPECT_NE(list.find("\r\n                                        3         1"
                      "         2\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("\r\n                                    5722M     2861M"
                      "     2861M\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("\r\n                                2000000000 1500000000"
                      " 2147483647\r\n\r\n"),
            std::string::npos);
}

// The texts of a transfer in the pass's buffers.
struct Texts {
  char date[kDateMax];
  char time[kTimeMax];
  char address[kAddressMax];
  char name[kFileNameMax];
};

// A text of length letters in buffer, followed by bytes that are not its.
template <size_t kSize>
void FillText(char (&buffer)[kSize], size_t length) {
  std::memset(buffer, 'x', sizeof buffer);  // what follows the text
  for (size_t i = 0; i < length; ++i)
    buffer[i] = static_cast<char>('A' + i % 26);
  buffer[length] = '\0';
}

// The hand-written row against snprintf's "%s %s %20s %s %12s %10s % 5d"
// (the row's "% 10s", whose blank flag means nothing for a text):
// each text empty, one short of its buffer and filling it, with bytes left
// after its end from an earlier, longer text, every size band and the
// ends of the CPS range.
TEST(WriteFilesListRow, EqualsPrintfFormatting) {
  const size_t kLengths[] = {0, 1, 7, 8, 9, 11, 14, 15, 18, 19};
  const int64_t kSizes[] = {0, 1023, 10235, 104857601, -5, INT64_MAX,
                            INT64_MIN};
  const int32_t kCps[] = {0,     1,      -1,        9999,     10000,
                          99999, 100000, INT32_MAX, INT32_MIN};
  ScopedTempDir dir;
  std::string expected;
  PlatFile* stream = PlatCreateText("files.txt");
  char lineBuffer[kLineBufferSize];
  int row = 0;
  for (size_t length : kLengths) {
    for (int64_t size : kSizes) {
      Texts texts;
      FillText(texts.date, std::min(length, kDateMax - 1));
      FillText(texts.time, std::min(length + 1, kTimeMax - 1));
      FillText(texts.address, std::min(length, kAddressMax - 1));
      FillText(texts.name, std::min(length + 2, kFileNameMax - 1));
      int32_t cps = kCps[row % std::size(kCps)];
      Direction direction =
          row % 2 == 0 ? Direction::kInbound : Direction::kOutbound;
      ++row;
      char sizeText[kSizeTextMax];
      char line[256];
      std::snprintf(line, sizeof line, "%s %s %20s %s %12s %10s % 5d\r\n",
                    texts.date, texts.time, texts.address,
                    direction == Direction::kInbound ? "=>" : "<=",
                    texts.name,
                    FormatSize(sizeText, static_cast<uint64_t>(size)), cps);
      expected += line;
      WriteFilesListRow(
          stream,
          TransferTexts{texts.date, texts.time, texts.address, texts.name},
          direction, size, cps, lineBuffer);
    }
  }
  PlatClose(stream);
  EXPECT_EQ(ReadFile("files.txt"), expected);
}

// Records written a run at a time give the rows that WriteFilesListRow
// writes one by one: runs cut short, whole and one past whole, and enough
// rows to fill the stream's buffer many times over.
TEST(WriteFilesListRows, RunsEqualSingleRows) {
  const int64_t kSizes[] = {0, 999, 10239, 1048576, -5, INT64_MAX};
  const int32_t kCps[] = {0, 9999, 10000, -1, INT32_MIN};
  for (size_t count : {size_t{0}, size_t{1}, size_t{15}, size_t{16},
                       size_t{17}, size_t{2000}}) {
    SCOPED_TRACE(count);
    ScopedTempDir dir;
    char lineBuffer[kLineBufferSize];
    std::vector<ListedTransfer> records(count);
    PlatFile* single = PlatCreateText("single.txt");
    for (size_t i = 0; i < count; ++i) {
      Texts texts;
      FillText(texts.date, i % kDateMax);
      FillText(texts.time, (i / 3) % kTimeMax);
      FillText(texts.address, (i / 7) % kAddressMax);
      FillText(texts.name, (i / 5) % kFileNameMax);
      TransferTexts view{texts.date, texts.time, texts.address, texts.name};
      Direction direction = i % 2 == 0 ? Direction::kInbound
                                       : Direction::kOutbound;
      int64_t size = kSizes[i % std::size(kSizes)];
      int32_t cps = kCps[i % std::size(kCps)];
      // Stored as the pass stores a batch for the rows' thread.
      StoreListedTransfer<true>(&records[i], view, nullptr, direction, size,
                                cps, 'N');
      WriteFilesListRow(single, view, direction, size, cps, lineBuffer);
    }
    PlatStreamFence();
    ASSERT_TRUE(PlatClose(single));
    PlatFile* runs = PlatCreateText("runs.txt");
    WriteFilesListRows(runs, records.data(), count, lineBuffer);
    ASSERT_TRUE(PlatClose(runs));
    EXPECT_EQ(ReadFile("runs.txt"), ReadFile("single.txt"));
  }
}

// A buffer whose text fills it, or that holds no terminator at all, gives
// its capacity less one; at every place of the terminator, that place.
TEST(BufferTextLength, FindsTheTerminatorAnywhere) {
  char buffer[kFileNameMax];
  for (size_t end = 0; end < sizeof buffer; ++end) {
    std::memset(buffer, 'x', sizeof buffer);
    buffer[end] = '\0';
    EXPECT_EQ(BufferTextLength(buffer), end);
  }
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(BufferTextLength(buffer), sizeof buffer - 1);
  char date[kDateMax];
  std::memset(date, 'x', sizeof date);
  EXPECT_EQ(BufferTextLength(date), sizeof date - 1);
  date[kDateMax - 2] = '\0';
  EXPECT_EQ(BufferTextLength(date), kDateMax - 2);
}

}  // namespace
