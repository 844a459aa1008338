// Tests of the file services that only a POSIX system shows: permissions,
// links and file identities.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/test_util.h"

namespace {

struct stat StatOf(const char* path) {
  struct stat info = {};
  EXPECT_EQ(::lstat(path, &info), 0) << path;
  return info;
}

// A report created over a large older file gets a new file in its place,
// with the older one's permissions, where only the bytes and the identity
// can differ; where a link or a second name would show the difference, the
// older file itself is emptied and written, as a small one always is.
TEST(PlatCreateText, PutsANewFileInPlaceOfALargeOlderOneOnlyWhereUnseen) {
  constexpr size_t kLarge = 6 << 20;
  enum class Older { kPlain, kSecondName, kLinkedTo };
  struct Case {
    const char* name;
    size_t olderSize;
    Older older;
    int threadStarts;
    bool newFile;  // a new file, not the older one, holds the report
  } cases[] = {
      {"a large one", kLarge, Older::kPlain, -1, true},
      {"a large one without threads", kLarge, Older::kPlain, 0, true},
      {"a small one", 100, Older::kPlain, -1, false},
      {"a large one with a second name", kLarge, Older::kSecondName, -1,
       false},
      {"a large one reached through a link", kLarge, Older::kLinkedTo, -1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("older.txt", std::string(c.olderSize, 'o'));
    ASSERT_EQ(::chmod("older.txt", 0604), 0);
    const char* report = "older.txt";
    if (c.older == Older::kSecondName) {
      ASSERT_EQ(::link("older.txt", "b"), 0);
    }
    if (c.older == Older::kLinkedTo) {
      ASSERT_EQ(::symlink("older.txt", "link.txt"), 0);
      report = "link.txt";
    }
    ino_t olderInode = StatOf("older.txt").st_ino;
    PlatFailThreadStartsAfter(c.threadStarts);
    PlatFile* file = PlatCreateText(report);
    PlatFailThreadStartsAfter(-1);
    ASSERT_NE(file, nullptr);
    PlatWrite(file, "new\n");
    EXPECT_TRUE(PlatClose(file));
    EXPECT_EQ(ReadFile(report), "new\r\n");
    EXPECT_EQ(ReadFile("older.txt"), "new\r\n");
    if (c.older == Older::kSecondName) {
      EXPECT_EQ(ReadFile("b"), "new\r\n");
    }
    if (c.older == Older::kLinkedTo) {
      EXPECT_TRUE(S_ISLNK(StatOf("link.txt").st_mode));
    }
    struct stat now = StatOf("older.txt");
    EXPECT_EQ(now.st_ino != olderInode, c.newFile);
    EXPECT_EQ(now.st_mode & 07777, 0604u);
    // Nothing but the report and its links is left in the folder.
    std::vector<std::string> names = ListDir(".");
    EXPECT_EQ(names.size(), c.older == Older::kPlain ? 1u : 2u);
  }
}

}  // namespace
