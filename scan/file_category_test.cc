// Tests of the category of a name read from one buffer and upper-cased
// into another: what CategoryOfFile gives in place, with the name left as
// it is.
#include "scan/file_category.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace {

TEST(CategoryOfFileInto, GivesWhatTheInPlaceCategoryGivesAndKeepsTheName) {
  // Sixteen bytes each: the name, its terminator, and what a buffer used
  // before may hold after it (a dot, letters, a second terminator).
  const char* const kNames[] = {
      "x.tic\0\0\0\0\0\0\0\0\0\0\0",    "ARCHIVE.TAR.GZ\0z",
      "abcdefghijk.req\0",               "abcdefgh.pkt\0.req",
      "nodot\0abc.req\0\0\0\0",          "a.reqx\0b.pkt\0zzz",
      "\xe4" ".mo0\0\0\0\0\0\0\0\0\0\0\0", "\0abc.tic\0\0\0\0\0\0\0\0",
      "`az{@AZ[.su1\0\0\0\0",           "abcdefg.\0tic\0\0\0\0",
  };
  for (const char* bytes : kNames) {
    SCOPED_TRACE(bytes);
    char name[kFileNameMax];
    std::memcpy(name, bytes, sizeof name);
    char inPlace[kFileNameMax];
    std::memcpy(inPlace, bytes, sizeof inPlace);
    char upper[kFileNameMax];
    std::memset(upper, '?', sizeof upper);
    const FileCategory expected = CategoryOfFile(inPlace);
    EXPECT_EQ(CategoryOfFileInto(name, upper), expected);
    EXPECT_EQ(std::string(upper, sizeof upper),
              std::string(inPlace, sizeof inPlace));
    EXPECT_EQ(std::memcmp(name, bytes, sizeof name), 0);
  }
}

// Names of random bytes from an alphabet of letters of both cases, the
// bytes just outside a..z, dots, terminators and 8-bit bytes, against a
// reading a byte at a time: the letters before the terminator upper-cased,
// the bytes after it kept, and the category of the first dot before it
// when three bytes follow that dot, which is that of a plain name with
// the same extension.
TEST(CategoryOfFileInto, GivesWhatAReadingByteByByteGives) {
  const char kAlphabet[] = "aqzAQZ`{@[..\0\0\xe4\xfaRrEeQqTtIiCcPpKkUuMmOoSs0";
  std::mt19937 random(20261225);
  for (int round = 0; round < 20000; ++round) {
    char name[kFileNameMax];
    for (char& c : name) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    // Every other name has an extension of the categories, or near one,
    // somewhere in it.
    const char* const kEnds[] = {".req", ".TiC", ".pkt", ".OUT", ".mo0",
                                 ".Su9", ".we", ".frx", ".\0th", "..sa"};
    if (random() % 2 == 0) {
      const char* ending = kEnds[random() % std::size(kEnds)];
      std::memcpy(name + random() % (kFileNameMax - 4), ending, 4);
    }
    char expected[kFileNameMax];
    std::memcpy(expected, name, sizeof expected);
    size_t end = 0;
    while (end < kFileNameMax && name[end] != '\0') ++end;
    for (size_t i = 0; i < end; ++i) {
      if (expected[i] >= 'a' && expected[i] <= 'z') expected[i] -= 'a' - 'A';
    }
    const auto* dot = static_cast<const char*>(std::memchr(expected, '.', end));
    FileCategory category = 'F';
    if (dot != nullptr && static_cast<size_t>(expected + end - dot) == 4) {
      char plain[kFileNameMax] = {'N', 'A', 'M', 'E', '.', dot[1], dot[2], dot[3]};
      category = CategoryOfFile(plain);
    }
    SCOPED_TRACE(std::string(name, sizeof name));
    char upper[kFileNameMax];
    EXPECT_EQ(CategoryOfFileInto(name, upper), category);
    EXPECT_EQ(std::string(upper, sizeof upper),
              std::string(expected, sizeof expected));
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
