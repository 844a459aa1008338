// Tests of the template scanner: against the C library's sscanf where its
// behaviour is defined, and alone where sscanf can't be used safely.
#include "templates/template_scan.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "templates/template_scan_cases.h"

namespace {

constexpr size_t kWordMax = 80;
constexpr int kMaxConversions = 4;

// The outputs of one scan, preset to values no scan of these rows gives, so
// that an output left alone shows.
struct Outputs {
  char words[kMaxConversions][kWordMax];
  int32_t ints[kMaxConversions];
  int64_t longs[kMaxConversions];  // the template's %ld: 64 bits everywhere
  Outputs() {
    for (int i = 0; i < kMaxConversions; ++i) {
      std::strcpy(words[i], "untouched");
      ints[i] = -77;
      longs[i] = -77;
    }
  }
};

// The conversions of a format in order: 's', 'd' or 'l' (for %ld).
std::vector<char> ConversionsOf(const char* format) {
  std::vector<char> kinds;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') continue;
    ++f;
    if (*f == 's' || *f == 'd') kinds.push_back(*f);
    if (*f == 'l') {
      kinds.push_back('l');
      ++f;
    }
    if (*f == '\0') break;
  }
  return kinds;
}

TEST(ScanTemplate, AgreesWithSscanf) {
  for (const SscanfCase& row : kSscanfCases) {
    SCOPED_TRACE(std::string(row.format) + " | " + row.line);
    std::vector<char> kinds = ConversionsOf(row.format);
    ASSERT_LE(kinds.size(), static_cast<size_t>(kMaxConversions));

    Outputs expected;
    void* targets[kMaxConversions] = {};
    for (size_t i = 0; i < kinds.size(); ++i) {
      targets[i] = kinds[i] == 's'   ? static_cast<void*>(expected.words[i])
                   : kinds[i] == 'd' ? static_cast<void*>(&expected.ints[i])
                                     : static_cast<void*>(&expected.longs[i]);
    }
    // The template's %ld reads 64 bits on every system, sscanf's a long,
    // which has 32 on Windows: the reference reads SCNd64.
    std::string format = row.format;
    for (size_t at = 0; (at = format.find("%ld", at)) != std::string::npos;) {
      format.replace(at, 3, "%" SCNd64);
      ++at;
    }
    int expectedCount = std::sscanf(row.line, format.c_str(), targets[0],
                                    targets[1], targets[2], targets[3]);
    if (expectedCount == EOF) expectedCount = 0;  // we count, never EOF

    Outputs actual;
    int64_t longs[kMaxConversions];
    ScanField fields[kMaxConversions];
    for (size_t i = 0; i < kinds.size(); ++i) {
      longs[i] = actual.longs[i];
      fields[i] = kinds[i] == 's'   ? ScanText(actual.words[i], kWordMax)
                  : kinds[i] == 'd' ? ScanInt(&actual.ints[i])
                                    : ScanLong(&longs[i]);
    }
    int count = ScanTemplate(row.line, row.format, fields, kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) actual.longs[i] = longs[i];

    EXPECT_EQ(count, expectedCount);
    for (size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(actual.words[i], expected.words[i]);
      EXPECT_EQ(actual.ints[i], expected.ints[i]);
      EXPECT_EQ(actual.longs[i], expected.longs[i]);
    }
  }
}

// What sscanf can't do safely: cut text fields, clamped numbers, and the
// conversions and field mismatches that stop our scan.
TEST(ScanTemplate, CutsTextFieldAndReadsOn) {
  struct Row {
    const char* line;
    const char* word;  // in a buffer of 4 bytes
  };
  const Row rows[] = {
      {"ABC 12", "ABC"},    // capacity - 1 characters: fits
      {"ABCD 12", "ABC"},   // one more: cut
      {"ABCDE 12", "ABC"},  // two more: cut
      {"A 12", "A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    char word[4];
    std::memset(word, 'x', sizeof word);
    int32_t number = 0;
    const ScanField fields[] = {ScanText(word, sizeof word), ScanInt(&number)};
    EXPECT_EQ(ScanTemplate(row.line, "%s %d", fields, 2), 2);
    EXPECT_STREQ(word, row.word);
    EXPECT_EQ(number, 12);
  }
  char one[1] = {'x'};
  const ScanField onlyTerminator[] = {ScanText(one, 1)};
  EXPECT_EQ(ScanTemplate("word", "%s", onlyTerminator, 1), 1);
  EXPECT_EQ(one[0], '\0');
}

TEST(ScanTemplate, StringFieldKeepsWholeWord) {
  std::string path = "old";
  std::string longWord(5000, 'p');
  const ScanField fields[] = {ScanString(&path)};
  EXPECT_EQ(ScanTemplate("Address:  " + longWord + " rest", "Address:  %s",
                         fields, 1),
            1);
  EXPECT_EQ(path, longWord);
}

// A word ends at its first white space, wherever it stands (either side
// of each eighth and sixteenth byte), or at the end of the input; control
// bytes that are no white space, 8-bit bytes and NULs belong to it.
TEST(ScanTemplate, WordEndsAtItsFirstWhiteSpace) {
  const std::string kEnds[] = {" ", "\t", "\n", "\r", "\v", "\f", ""};
  const std::string kInside[] = {"\x01", "\x08", "\x0e", "\x1f", "!",
                                 "\xa0", "\xff", std::string(1, '\0')};
  for (size_t length = 1; length <= 40; ++length) {
    for (const std::string& inside : kInside) {
      std::string word(length, 'w');
      word.replace(length / 2, 1, inside);
      for (const std::string& end : kEnds) {
        SCOPED_TRACE(std::to_string(length) + " " + std::to_string(inside[0]) +
                     " " + std::to_string(end.empty() ? -1 : end[0]));
        const std::string line = word + end + (end.empty() ? "" : "next");
        std::string_view found;
        std::string_view next = "old";
        const ScanField fields[] = {ScanView(&found), ScanView(&next)};
        EXPECT_EQ(ScanTemplate(line, "%s %s", fields, 2), end.empty() ? 1 : 2);
        EXPECT_EQ(found, word);
        EXPECT_EQ(next, end.empty() ? "old" : "next");
      }
    }
  }
}

TEST(ScanTemplate, ViewFieldIsTheWholeWordInTheInput) {
  std::string_view address = "old";
  std::string_view size;
  const std::string line = "Address:  2:5020/1234.56789012345 (12)";
  const ScanField fields[] = {ScanView(&address), ScanView(&size)};
  EXPECT_EQ(ScanTemplate(line, "Address:  %s %s", fields, 2), 2);
  EXPECT_EQ(address, "2:5020/1234.56789012345");
  EXPECT_EQ(address.data(), line.data() + 10);  // not a copy
  EXPECT_EQ(size, "(12)");
  std::string_view untouched = "old";
  const ScanField number[] = {ScanView(&untouched)};
  EXPECT_EQ(ScanTemplate(line, "Address:  %d", number, 1), 0);
  EXPECT_EQ(untouched, "old");
}

TEST(ScanTemplate, ClampsNumbersToTheirField) {
  constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
  const std::string hugeRun(200, '9');
  struct Row {
    std::string line;
    int32_t asInt;
    int64_t asLong;
  };
  const Row rows[] = {
      {"2147483647", kIntMax, 2147483647},
      {"2147483648", kIntMax, 2147483648},
      {"-2147483648", kIntMin, -2147483648LL},
      {"-2147483649", kIntMin, -2147483649LL},
      {"9223372036854775807", kIntMax, kLongMax},
      {"9223372036854775808", kIntMax, kLongMax},
      {"-9223372036854775808", kIntMin, kLongMin},
      {"-9223372036854775809", kIntMin, kLongMin},
      {"18446744073709551616", kIntMax, kLongMax},  // past uint64 too
      {hugeRun, kIntMax, kLongMax},
      {"-" + hugeRun, kIntMin, kLongMin},
      {"000000000000000000000000000042", 42, 42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    int32_t asInt = 0;
    int64_t asLong = 0;
    std::string rest;
    const ScanField fields[] = {ScanInt(&asInt), ScanLong(&asLong),
                                ScanString(&rest)};
    std::string line = row.line + " " + row.line + " end";
    EXPECT_EQ(ScanTemplate(line, "%d %ld %s", fields, 3), 3);
    EXPECT_EQ(asInt, row.asInt);
    EXPECT_EQ(asLong, row.asLong);
    EXPECT_EQ(rest, "end");  // the whole digit run was read
  }
}

TEST(ScanTemplate, StopsAtWhatItDoesNotHandle) {
  struct Row {
    const char* format;
    int count;  // fields stored before the stop
  };
  const Row rows[] = {
      {"%d %x", 1},     // conversions outside the subset
      {"%d %5s", 1},
      {"%d %n", 1},
      {"%d %c", 1},
      {"%d %i", 1},
      {"%d %1", 1},     // a placeholder left unconverted
      {"%d %", 1},      // a percent sign at the end
      {"%d %l", 1},
      {"%d %lx", 1},
      {"%d %s", 1},     // a text conversion for a number field
      {"%s %d", 0},     // the same at the first field
      {"%d %d %d", 2},  // the fields run out
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    int32_t first = -1;
    int32_t second = -1;
    const ScanField fields[] = {ScanInt(&first), ScanInt(&second)};
    EXPECT_EQ(ScanTemplate("12 34 56", row.format, fields, 2), row.count);
    EXPECT_EQ(first, row.count >= 1 ? 12 : -1);
    EXPECT_EQ(second, row.count >= 2 ? 34 : -1);
  }
  char word[8] = "old";
  const ScanField textField[] = {ScanText(word, sizeof word)};
  EXPECT_EQ(ScanTemplate("12", "%d", textField, 1), 0);
  EXPECT_STREQ(word, "old");
  const ScanField noRoom[] = {ScanText(word, 0)};
  EXPECT_EQ(ScanTemplate("new", "%s", noRoom, 1), 0);
  EXPECT_STREQ(word, "old");
}

TEST(ScanTemplate, InputIsLengthDelimited) {
  // A NUL inside the view is an ordinary character of a word.
  std::string first;
  std::string second;
  const ScanField words[] = {ScanString(&first), ScanString(&second)};
  EXPECT_EQ(ScanTemplate(std::string_view("A\0B C", 5), "%s %s", words, 2), 2);
  EXPECT_EQ(first, std::string("A\0B", 3));
  EXPECT_EQ(second, "C");

  // Nothing past the end of the view is read.
  const char digits[] = {'1', '2', '3', '4', '5'};
  int32_t number = 0;
  const ScanField numberField[] = {ScanInt(&number)};
  EXPECT_EQ(ScanTemplate(std::string_view(digits, 3), "%d", numberField, 1), 1);
  EXPECT_EQ(number, 123);
  char word[8] = "old";
  const ScanField textField[] = {ScanText(word, sizeof word)};
  EXPECT_EQ(ScanTemplate(std::string_view(digits, 0), "%s", textField, 1), 0);
  EXPECT_STREQ(word, "old");
}

TEST(ScanLiteralStart, EndsBeforeTheFirstConversionAndItsWhiteSpace) {
  struct Case {
    const char* format;
    size_t start;
  } const kCases[] = {
      {"Receiving completed, average CPS: %d", 33},
      {"Address:  %s", 8},
      {"(%%) Traffic: %ld/%ld, on-line %s", 1},
      {"%d:%d:%d", 0},
      {"  \t%s", 0},
      {"(+) Session completed", 21},
      {"ends in blanks \r\n", 14},
      {"", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(ScanLiteralStart(c.format), c.start);
  }
}

// Scanning the rest of an input that begins with the literal start, with
// the rest of the format, gives the whole scan's fields and count, for
// white space of any length in both.
TEST(ScanLiteralStart, ScanOfTheRestGivesTheWholeScan) {
  const char* const kFormats[] = {"Sent: %s (%ld), CPS: %d", "a  b\t%s",
                                  "x %d y", "Skip  x%s", "Word", "a b  "};
  const char* const kTails[] = {"", " ", "   7 y", "\t\tname (12), CPS: 3",
                                "x9", "FILE.TXT (1), CPS: 2", "  x  y"};
  for (const char* format : kFormats) {
    size_t start = ScanLiteralStart(format);
    for (const char* tail : kTails) {
      std::string input = std::string(format, start) + tail;
      SCOPED_TRACE(std::string(format) + " | " + input);
      std::string whole[3];
      std::string rest[3];
      int64_t wholeNumber = -1;
      int64_t restNumber = -1;
      const ScanField wholeFields[] = {ScanString(&whole[0]),
                                       ScanLong(&wholeNumber),
                                       ScanString(&whole[2])};
      const ScanField restFields[] = {ScanString(&rest[0]),
                                      ScanLong(&restNumber),
                                      ScanString(&rest[2])};
      int wholeCount = ScanTemplate(input, format, wholeFields, 3);
      int restCount = ScanTemplate(std::string_view(input).substr(start),
                                   format + start, restFields, 3);
      EXPECT_EQ(restCount, wholeCount);
      EXPECT_EQ(rest[0], whole[0]);
      EXPECT_EQ(restNumber, wholeNumber);
    }
  }
}

}  // namespace
