// Tests of the category of a name read from one buffer and upper-cased
// into another: what CategoryOfFile gives in place, with the name left as
// it is.
#include "scan/file_category.h"

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
