// Tests of the text helpers: the cut at the buffer's end, and which bytes
// count as ASCII letters and digits (none of another code page), and the
// comparison of short runs of bytes.
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CopyCut, CutsToTheBufferAndTerminates) {
  const struct {
    const char* text;
    size_t capacity;
    const char* expected;
  } cases[] = {
      {"NATRF", 6, "NATRF"},  // exactly fits with its terminator
      {"NATRFX", 6, "NATRF"},
      {"", 6, ""},
      {"abc", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char out[8];
    std::memset(out, '#', sizeof out);
    CopyCut(out, c.capacity, c.text);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[c.capacity], '#');  // nothing written past the capacity
  }
  char untouched = '#';
  CopyCut(&untouched, 0, "abc");
  EXPECT_EQ(untouched, '#');
}

TEST(CopyCut, ArrayVersionReadsNoFurtherThanTheArray) {
  char to[4];
  const char from[6] = {'a', 'b', 'c', 'd', 'e', 'f'};  // no terminator
  CopyCut(to, from);
  EXPECT_STREQ(to, "abc");
  CopyCut(to, "x");
  EXPECT_STREQ(to, "x");
}

TEST(AsciiClasses, OnlyAsciiLettersAndDigits) {
  std::string text = "az AZ 09 /:@[`{ \xE4\xC4\xB0";
  UpperCaseInPlace(text.data());
  EXPECT_EQ(text, "AZ AZ 09 /:@[`{ \xE4\xC4\xB0");
  for (char c : std::string("0123456789")) EXPECT_TRUE(IsAsciiDigit(c)) << c;
  for (char c : std::string("/:a \xB0\xB9")) EXPECT_FALSE(IsAsciiDigit(c)) << c;
}

// Every size through the three ways of comparing (bytewise, two loads of
// four, eight a step), with one byte changed at each place in turn, and
// the bytes just past size differing so that a read beyond it would show.
TEST(BytesEqual, EverySizeAndEveryPlaceOfADifference) {
  for (size_t size = 0; size <= 20; ++size) {
    SCOPED_TRACE(size);
    std::string a(size, 'x');
    std::string b = a;
    for (size_t i = 0; i < size; ++i) a[i] = b[i] = static_cast<char>('a' + i);
    a += "AAAA";
    b += "BBBB";
    EXPECT_TRUE(BytesEqual(a.data(), b.data(), size));
    for (size_t i = 0; i < size; ++i) {
      std::string c = b;
      c[i] = static_cast<char>(c[i] ^ 0x80);
      EXPECT_FALSE(BytesEqual(a.data(), c.data(), size)) << i;
    }
  }
}

}  // namespace
