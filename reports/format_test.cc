// Tests of the formatting helpers: fixed decimals, short sizes and the
// file-categories heading.
#include "reports/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/test_util.h"

namespace {

std::string Fixed(double value, int decimals, size_t capacity = 64) {
  std::string out(capacity + 16, '#');
  FormatFixed(value, decimals, out.data(), capacity);
  // Nothing past capacity is touched.
  for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], '#') << i;
  return out.c_str();
}

TEST(FormatFixed, RoundsTheExactExpansionHalfUp) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.5, 1, "0.5"},
      {12.34, 1, "12.3"},
      {0.0, 1, "0.0"},
      {0.04, 1, "0.0"},            // one "0" before the point
      {0.96, 1, "1.0"},            // carry into the integer part
      {99.95, 1, "100.0"},         // stored as 99.9500000000000028...
      {0.25, 1, "0.3"},            // exact tie goes up
      {1.125, 2, "1.13"},          // exact tie goes up
      {0.15, 1, "0.1"},            // stored as 0.1499999...
      {2.675, 2, "2.67"},          // stored as 2.67499999...
      {-0.5, 1, "-0.5"},
      {-1.125, 2, "-1.13"},        // the magnitude is rounded
      {-0.04, 1, "-0.0"},          // a negative value keeps its sign
      {9.995, 2, "9.99"},          // stored as 9.99499999...
      {9.9951171875, 2, "10.00"},  // exact: 10235 / 1024
      {999.96, 1, "1000.0"},
      {96.15384615384616, 1, "96.2"},
      {1e20, 1, "100000000000000000000.0"},
      {5e-324, 2, "0.00"},         // smallest subnormal
      {2.5, 0, "3"},               // no point without decimals
      {0.4, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fixed(c.value, c.decimals), c.text);
  }
}

// The text FormatFixed must give, made the slow way: glibc prints the exact
// decimal expansion when asked for more decimals than any double has, and
// the kept decimals are then rounded half up on that text.
std::string ReferenceFixed(double value, int decimals) {
  static char exact[1500];
  std::snprintf(exact, sizeof exact, "%.1100f", std::fabs(value));
  std::string digits(exact);
  size_t point = digits.find('.');
  bool up = digits[point + 1 + static_cast<size_t>(decimals)] >= '5';
  digits.erase(point, 1);  // digits of value * 10^decimals, then the rest
  digits.resize(point + static_cast<size_t>(decimals));
  for (size_t at = digits.size(); up && at-- > 0;) {
    up = digits[at] == '9';
    digits[at] = up ? '0' : static_cast<char>(digits[at] + 1);
  }
  std::string text = value < 0 ? "-" : "";
  if (up) text += '1';
  size_t whole = digits.size() - static_cast<size_t>(decimals);
  text.append(digits, 0, whole);
  if (decimals > 0) text += '.';
  return text.append(digits, whole);
}

// The integer method against the exact expansion: ties and near-ties of
// every decimal count, values that carry into a new digit, the ends of the
// exact range (2^53, 2^63, the smallest subnormal) and random doubles of
// every magnitude below 2^64, as well as binary fractions n / 1024^k.
TEST(FormatFixed, EqualsTheRoundedExactExpansion) {
  std::vector<double> values = {
      // Ties and near-ties at each decimal count, and values that carry.
      0.0, -0.0, 0.05, 0.005, 0.0005, 0.45, 0.55, 0.95, 9.95, 99.95, 999.95,
      999.5, 999.45, 1.5, 2.5, 0.125, 0.375, 0.0625,
      // Tiny values, the 32-bit ends, around 2^53, below 2^63 and 2^63.
      1e-300, 5e-324, 2147483647.0, -2147483648.0, 4294967295.0,
      9007199254740991.0, 9007199254740992.0, 9007199254740993.0,
      9223372036854774784.0, 9223372036854775808.0,
      // Beyond the integer method.
      18446744073709551615.0, 1e20, -1e300, 1.7976931348623157e308,
      // Percentages as the block computes them.
      100.0 * 7 / 9, 100.0 / 3, 200.0 / 3,
  };

  std::mt19937_64 random(20240607);
  for (int i = 0; i < 3000; ++i) {
    // Random bits with the exponent below 2^64: every mantissa pattern.
    uint64_t bits = random();
    uint64_t exponent = bits >> 52 & 0x7FF;
    bits = (bits & ~(uint64_t{0x7FF} << 52)) | (exponent % 1087) << 52;
    values.push_back(std::bit_cast<double>(bits));
    // An exact binary fraction near a decimal tie, as sizes and shares are.
    uint64_t n = random() % (uint64_t{1} << 40);
    values.push_back(std::ldexp(static_cast<double>(n), -10 * (1 + i % 4)));
    values.push_back(static_cast<double>(random() % 100000) / 10 + 0.05);
  }
  int mismatches = 0;
  for (double value : values) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
      std::string expected = ReferenceFixed(value, decimals);
      std::string text = Fixed(value, decimals, 1500);
      if (text != expected && ++mismatches <= 5)
        ADD_FAILURE() << value << " with " << decimals << ": " << text
                      << " vs " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FormatFixed, CutsToCapacity) {
  struct Case {
    double value;
    size_t capacity;
    const char* text;
  } cases[] = {
      {1e20, 8, "1000000"},
      {12.34, 5, "12.3"},  // exactly fits
      {12.34, 4, "12."},   // one short
      {12.34, 1, ""},
      {-1e300, 3, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fixed(c.value, 1, c.capacity), c.text);
  }
  char untouched = '#';
  FormatFixed(1.0, 1, &untouched, 0);
  EXPECT_EQ(untouched, '#');
}

// The text written in place is FormatFixed's into the same capacity: the
// integer method's values, those that need the exact expansion, the
// non-finite ones, and a capacity that cuts.
TEST(PutFixed, EqualsFormatFixed) {
  struct Case {
    double value;
    int decimals;
    size_t capacity;
  } const kCases[] = {
      {0.0, 1, 32},       {-0.0, 1, 32},    {0.05, 1, 32},
      {99.95, 1, 32},     {-2.25, 1, 32},   {1e300, 1, 32},  // 301 digits
      {1e18, 3, 32},      {1e19, 0, 32},    {0.125, 5, 32},
      {NAN, 1, 32},       {-INFINITY, 1, 32}, {123456.75, 1, 5},
      {123.45, 2, 24},    {123.45, 2, 25},  {1.5, 30, 64},
      {1.0, 1, 0},  // no room: nothing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.decimals) +
                 " " + std::to_string(c.capacity));
    char expected[kPutFixedMax] = "";
    FormatFixed(c.value, c.decimals, expected, c.capacity);
    char text[kPutFixedMax + 1];
    std::memset(text, '#', sizeof text);
    char* end = PutFixed(text, c.value, c.decimals, c.capacity);
    EXPECT_EQ(std::string(text, end), expected);
    EXPECT_EQ(*end, '#');
  }
}

TEST(FormatSize, Table) {
  struct Case {
    uint64_t count;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1023, "1023"},
      {1024, "1.00K"},
      {1152, "1.13K"},         // 1.125, a tie, goes up
      {10234, "9.99K"},
      {10235, "10.00K"},       // band chosen before rounding
      {10240, "10.0K"},        // exactly 10 is in the upper band
      {102348, "99.9K"},
      {102349, "100.0K"},
      {102400, "100K"},        // exactly 100 is in the upper band
      {1048575, "1023K"},
      {1048576, "1.00M"},
      {10485760, "10.00M"},    // exactly 10 stays in the lower band
      {10485761, "10.0M"},
      {104857600, "100.0M"},   // exactly 100 stays in the lower band
      {104857601, "100M"},
      {4294967295u, "4095M"},
      {5000000000u, "4768M"},  // past 32 bits the M band goes on
      // Negative 32-bit values cast to 64 bits show as 32-bit counts.
      {static_cast<uint64_t>(int64_t{-5}), "4095M"},
      {static_cast<uint64_t>(int64_t{INT32_MIN}), "2048M"},
      // Below that, the 64-bit value (divided in double precision).
      {static_cast<uint64_t>(int64_t{INT32_MIN} - 1), "17592186042368M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    char out[kSizeTextMax];
    EXPECT_EQ(FormatSize(out, c.count), out);
    EXPECT_STREQ(out, c.text);
  }
}

// The sizes of the K and M bands are the quotients by 1024 and 2^20 with
// FormatFixed's decimals (or truncated), wherever a count lies: every count
// below 2^20 (the whole K band), each power of two to 2^60 with its
// neighbours, and a sweep through the M band.
TEST(FormatSize, EqualsFixedDecimalsOfTheQuotient) {
  auto expected = [](uint64_t count) {
    if (count < 1024) return std::to_string(count);
    bool kilo = count < 1024 * 1024;
    double value = static_cast<double>(count) / (kilo ? 1024 : 1024 * 1024);
    int decimals = kilo ? (value < 10 ? 2 : value < 100 ? 1 : 0)
                        : (value <= 10 ? 2 : value <= 100 ? 1 : 0);
    std::string text = decimals > 0
                           ? Fixed(value, decimals, kSizeTextMax)
                           : std::to_string(static_cast<uint64_t>(value));
    return text + (kilo ? "K" : "M");
  };
  std::vector<uint64_t> counts;
  for (uint64_t count = 0; count < (uint64_t{1} << 20); ++count)
    counts.push_back(count);
  for (int bit = 22; bit <= 60; ++bit) {
    for (uint64_t near = 0; near < 300; ++near) {
      counts.push_back((uint64_t{1} << bit) + near);
      counts.push_back((uint64_t{1} << bit) - near);
    }
  }
  for (uint64_t count = 1; count < 200 * 1024 * 1024; count = count * 5 / 4 + 1)
    counts.push_back(count * 10 + 5);
  int mismatches = 0;
  for (uint64_t count : counts) {
    char out[kSizeTextMax];
    FormatSize(out, count);
    if (out != expected(count) && ++mismatches <= 5)
      ADD_FAILURE() << count << ": " << out << " vs " << expected(count);
  }
  EXPECT_EQ(mismatches, 0);
}

// The blanked text in a field is "%*s" or "%-*s" of FormatSize, for texts
// shorter, as long as and longer than the field, and the moves leave only
// blanks past the field, up to the bytes they write.
TEST(BlankedSize, PutsAsPrintfWidths) {
  const uint64_t kCounts[] = {0,          7,           1023,  1152,
                              102349,     1048575,     4294967295u,
                              static_cast<uint64_t>(int64_t{INT32_MIN} - 1)};
  for (uint64_t count : kCounts) {
    for (size_t width : {size_t{0}, size_t{5}, size_t{10}, BlankedSize::kMove}) {
      SCOPED_TRACE(std::to_string(count) + " in " + std::to_string(width));
      char text[kSizeTextMax];
      FormatSize(text, count);
      BlankedSize size;
      MakeBlankedSize(&size, count);
      EXPECT_EQ(std::string(size.bytes + BlankedSize::kEnd - size.length,
                            size.length),
                text);
      const bool lefts[] = {false, true};
      for (bool left : lefts) {
        char expected[64];
        int shown = std::snprintf(expected, sizeof expected,
                                  left ? "%-*s" : "%*s",
                                  static_cast<int>(width), text);
        char field[64];
        std::memset(field, '#', sizeof field);
        char* end = left ? PutSizeLeft(field, size, width)
                         : PutSizeRight(field, size, width);
        ASSERT_EQ(end - field, shown);
        EXPECT_EQ(std::string(field, end), expected);
        std::string past(end, field + BlankedSize::kMove);
        EXPECT_EQ(past, std::string(past.size(), ' '));
        EXPECT_EQ(field[std::max<size_t>(BlankedSize::kMove, end - field)], '#');
      }
    }
  }
}

// The digits written backwards are "%llu" of the value: every value of one
// to five digits (the 32-bit path ends at 9999), and each side of every
// further power of ten.
TEST(PutDigitsBefore, MatchesPrintf) {
  std::vector<uint64_t> values;
  for (uint64_t value = 0; value <= 100000; ++value) values.push_back(value);
  for (uint64_t power = 100000; power <= UINT64_MAX / 10; power *= 10) {
    values.push_back(power * 10 - 1);
    values.push_back(power * 10);
  }
  values.push_back(UINT64_MAX);
  for (uint64_t value : values) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%llu",
                  static_cast<unsigned long long>(value));
    char text[32];
    char* end = text + sizeof text;
    char* start = PutDigitsBefore(end, value);
    ASSERT_EQ(std::string(start, end), expected) << value;
  }
}

// The size written in its ten columns is "%10s" of FormatSize: each side of
// the largest count whose text fits, the texts of every length below it,
// and the 64-bit ends (a negative 32-bit value shows as its 32-bit count).
TEST(PutSizeRight10, MatchesPrintfWidth) {
  const uint64_t kCounts[] = {
      0,
      1023,
      10239,                   // rounds up to "10.00K"
      1048575,                 // "1024K"
      10 * 1048576 + 1,        // "10.0M", the first count past "10.00M"
      104857599,               // "100.0M"
      kTenColumnSizeEnd - 1,   // "999999999M", ten characters
      kTenColumnSizeEnd,       // "1000000000M", eleven: written whole
      uint64_t{1} << 53,
      UINT64_MAX,              // -1: "4095M"
      static_cast<uint64_t>(int64_t{INT32_MIN}),
      static_cast<uint64_t>(int64_t{INT32_MIN} - 1),
  };
  for (uint64_t count : kCounts) {
    SCOPED_TRACE(count);
    char text[kSizeTextMax];
    char expected[64];
    int shown =
        std::snprintf(expected, sizeof expected, "%10s", FormatSize(text, count));
    char field[64];
    std::memset(field, '#', sizeof field);
    char* end = PutSizeRight10(field, count);
    ASSERT_EQ(end - field, shown);
    EXPECT_EQ(std::string(field, end), expected);
    EXPECT_EQ(*end, '#');  // nothing written past the field
  }
}

std::string CategoriesLine(const char* letters) {
  ScopedTempDir dir;
  PlatFile* file = PlatCreateText("out.txt");
  EXPECT_NE(file, nullptr);
  WriteFileCategoriesLine(letters, std::strlen(letters), file);
  PlatWrite(file, "\n");
  PlatClose(file);
  return ReadFile("out.txt");
}

TEST(PutRight, MatchesPrintfWidths) {
  struct Case {
    int64_t number;
    size_t width;
  } const kCases[] = {
      {0, 4},     {7, 4},        {-7, 4},   {12345, 4}, {-1234, 4},
      {9999, 4},  {INT64_MAX, 4}, {INT64_MIN, 4}, {42, 0},  {-42, 20},
      {123, 3},   {1000000, 20},  {INT64_MAX, 19}, {INT64_MAX, 20},
      {1000, 0},  {10000, 6},     {99, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%*lld|%*s|",
                  static_cast<int>(c.width), static_cast<long long>(c.number),
                  static_cast<int>(c.width), "abc");
    char text[64];
    char* at = PutNumberRight(text, c.number, c.width);
    *at++ = '|';
    at = PutRight(at, "abc", c.width);
    *at++ = '|';
    *at = '\0';
    EXPECT_STREQ(text, expected);
  }
}

TEST(WriteFileCategoriesLine, NamesInFixedOrder) {
  const std::string indent(17, ' ');
  struct Case {
    const char* letters;
    std::string bytes;
  } cases[] = {
      {"NATRF", "File categories: All\r\n\r\n"},
      {"NNNNN", "File categories: All\r\n\r\n"},  // the length decides
      {"F", "File categories: Other Files\r\n\r\n"},
      {"NA", "File categories: NetMail\r\n" + indent + "ARCMail\r\n" + indent +
                 "\r\n"},
      {"FTRA", "File categories: ARCMail\r\n" + indent + "FREQs\r\n" + indent +
                   "TICs\r\n" + indent + "Other Files\r\n\r\n"},
      {"NATR", "File categories: NetMail\r\n" + indent + "ARCMail\r\n" +
                   indent + "FREQs\r\n" + indent + "TICs\r\n" + indent +
                   "\r\n"},
      {"", "File categories: \r\n"},
      {"XYZ", "File categories: \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(CategoriesLine(c.letters), c.bytes);
  }
}

}  // namespace
