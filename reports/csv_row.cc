// CSV rows of the listed transfers (RFC 4180, CR LF line ends):
//   date,time,address,direction,file,size,cps,category
//   2002-03-15,09:00:05,1:234/56,in,0000AAAA.PKT,1500,1500,N
// The date is ISO where the log gives the year, else its text as the files
// list shows it; names and addresses are decoded from the log's code page.
// Written by hand, as the files-list row is: there is one for every row.
#include "reports/csv_row.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "base/capacities.h"
#include "platform/platform.h"
#include "reports/files_list_row.h"
#include "reports/format.h"
#include "reports/utf8_text.h"

namespace {

// Every field of a row fits, spills included: the texts come from their
// fixed buffers, a date may be written in full (kIsoDateMax), and a kept
// field spills at most kShortField bytes.
constexpr size_t kShortField = 32;
constexpr size_t kCsvRowMax = CsvFieldRoom(kDateMax) + kIsoDateMax +
                              CsvFieldRoom(kTimeMax) +
                              CsvFieldRoom(kAddressMax) +
                              CsvFieldRoom(kFileNameMax) +
                              2 * kNumberTextMax + kShortField + 16;
// Years of four digits are written by hand, others by FormatIsoDate.
constexpr int32_t kFourDigitYears = 10000;

// Whether the text holds a byte that a CSV field can't take as it is: one
// above 0x7F, a comma, a quote, CR or LF. Eight bytes a step: the rows'
// texts are short, and a byte-wise look costs more than the rest of a row.
template <size_t kSize>
bool NeedsCare(const char (&buffer)[kSize], size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  auto hasByte = [](uint64_t word, char c) {
    uint64_t v = word ^ (kOnes * static_cast<unsigned char>(c));
    return (v - kOnes) & ~v & kHighBits;
  };
  static_assert(kSize >= 8);
  uint64_t care = 0;
  for (size_t at = 0; at < length; at += 8) {
    uint64_t word = WordAt(buffer, at);
    // Bytes past the text count as zero, which is none of the five.
    if (length - at < 8) word &= (uint64_t{1} << (8 * (length - at))) - 1;
    care |= (word & kHighBits) | hasByte(word, ',') | hasByte(word, '"') |
            hasByte(word, '\r') | hasByte(word, '\n');
  }
  return care != 0;
}

// The length of a text kept in a fixed buffer when it is plain: when no
// byte before its terminator is ',' or below or above 0x7F, else kSize, which
// no text has. Every byte CSV must quote or decode (CR, LF, the quote, the
// comma, bytes above 0x7F) is one of these, and the names, addresses and
// times of a log seldom hold one, a blank or the others: the first
// flagged byte of a plain text is its terminator, and a row looks at each
// text once, eight bytes a step, for its length and its plainness both.
template <size_t kSize>
size_t PlainTextLength(const char (&buffer)[kSize]) {
  constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  // Added to a byte's low seven bits, carries into its high bit when they
  // are above ','; bytes stay apart, as no sum passes 0xFF.
  constexpr uint64_t kAboveComma = 0x0101010101010101u * (0x80 - (',' + 1));
  static_assert(kSize >= 8);
  if constexpr (std::endian::native != std::endian::little) {
    return kSize;  // the first flagged byte is found on little-endian words
  }
  for (size_t at = 0; at < kSize; at += 8) {
    // The zero bytes a short last word gets from its shift lie past the
    // terminator, which stands within the buffer.
    uint64_t word = WordAt(buffer, at);
    uint64_t flagged = (word | ~((word & kLowBits) + kAboveComma)) & kHighBits;
    if (flagged != 0) {
      size_t first = at + static_cast<size_t>(std::countr_zero(flagged)) / 8;
      return buffer[first] == '\0' ? first : kSize;
    }
  }
  return kSize;
}

// A text kept in a fixed buffer as a field. A plain one is copied as the
// whole buffer in one move: the bytes after the text spill past the field,
// and the next field is written over them (the row has room for a spill).
// Any other text (a blank, say) is looked at again for the bytes that need
// care, and is copied as it is when it holds none.
template <size_t kSize>
char* PutBufferField(char* at, const char (&buffer)[kSize], bool keepsAscii) {
  size_t length = keepsAscii ? PlainTextLength(buffer) : kSize;
  if (length == kSize) {
    length = BufferTextLength(buffer);
    if (!keepsAscii || NeedsCare(buffer, length)) {
      return PutCsvField(at, std::string_view(buffer, length));
    }
  }
  std::memcpy(at, buffer, kSize);
  return at + length;
}

// The powers of ten that a uint64 holds.
struct PowersOfTen {
  uint64_t value[20];
  constexpr PowersOfTen() : value() {
    uint64_t power = 1;
    for (uint64_t& v : value) {
      v = power;
      power *= 10;
    }
  }
};
constexpr PowersOfTen kPowersOfTen;

// The number of decimal digits of value: its bit length times log10(2)
// (1233 / 4096), one less when value lies below that power of ten.
size_t DigitCount(uint64_t value) {
  if (value == 0) return 1;
  size_t bits = static_cast<size_t>(64 - std::countl_zero(value));
  size_t estimate = bits * 1233 >> 12;
  return estimate + 1 - (value < kPowersOfTen.value[estimate] ? 1 : 0);
}

// The digits of a number ("%lld"), written in place: digits put into a
// buffer of their own and copied in one wide load would wait for the
// narrow stores that made them.
char* PutNumber(char* at, int64_t number) {
  uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number)
                                  : static_cast<uint64_t>(number);
  if (number < 0) *at++ = '-';
  char* end = at + DigitCount(magnitude);
  PutDigitsBefore(end, magnitude);
  return end;
}

// "YYYY-MM-DD" of a known date: at most kIsoDateMax - 1 characters.
char* FormatDate(char* at, const CalendarDate& date) {
  if (date.year < 0 || date.year >= kFourDigitYears) {
    FormatIsoDate(date.year, date.month, date.day, at);
    return at + std::strlen(at);
  }
  std::memcpy(at, kDigitPairs.text[date.year / 100], 2);
  std::memcpy(at + 2, kDigitPairs.text[date.year % 100], 2);
  at[4] = '-';
  std::memcpy(at + 5, kDigitPairs.text[date.month % 100], 2);
  at[7] = '-';
  std::memcpy(at + 8, kDigitPairs.text[date.day % 100], 2);
  return at + 10;
}

// The date field as formatted last: the date of the rows changes once a day
// of log, so a row copies the field whole while its calendar date stays.
struct KeptDate {
  bool made = false;
  CalendarDate date;
  char field[kIsoDateMax + kShortField] = {};
  size_t length = 0;
};

struct CsvRowState {
  bool keepsAscii = true;
  KeptDate date;
};
CsvRowState CsvRows;

// A date text without a calendar date ("?? ???") is written as it is.
char* PutDate(char* at, const char (&text)[kDateMax],
              const CalendarDate& date) {
  if (!date.known) return PutBufferField(at, text, CsvRows.keepsAscii);
  KeptDate& kept = CsvRows.date;
  if (!kept.made || kept.date.year != date.year ||
      kept.date.month != date.month || kept.date.day != date.day) {
    kept.length = static_cast<size_t>(FormatDate(kept.field, date) - kept.field);
    kept.date = date;
    kept.made = true;
  }
  std::memcpy(at, kept.field, kShortField);
  return at + kept.length;
}

}  // namespace

void WriteCsvHeader(PlatFile* stream) {
  CsvRows = CsvRowState{};
  CsvRows.keepsAscii = CodePageKeepsAscii();
  PlatWrite(stream, "date,time,address,direction,file,size,cps,category\n");
}

void WriteCsvRow(PlatFile* stream, const ListedTransfer& record, char* lineBuffer) {
  static_assert(kCsvRowMax < kLineBufferSize);
  char* start = PlatLineRoom(stream, kCsvRowMax);
  char* at = start != nullptr ? start : lineBuffer;
  const char* rowStart = at;
  at = PutDate(at, record.date, record.Calendar());
  *at++ = ',';
  at = PutBufferField(at, record.time, CsvRows.keepsAscii);
  *at++ = ',';
  at = PutBufferField(at, record.address, CsvRows.keepsAscii);
  at = PutRight(at, record.direction == Direction::kInbound ? ",in," : ",out,",
                0);
  at = PutBufferField(at, record.name, CsvRows.keepsAscii);
  *at++ = ',';
  at = PutNumber(at, record.size);
  *at++ = ',';
  at = PutNumber(at, record.cps);
  *at++ = ',';
  *at++ = record.category;
  size_t length = static_cast<size_t>(at - rowStart);
  if (start != nullptr) {
    PlatEndLineInRoom(stream, length);
    return;
  }
  *at++ = '\n';
  PlatWriteLine(stream, std::string_view(lineBuffer, length + 1));
}
