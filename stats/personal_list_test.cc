// Tests of the reading of the personal address list and of its lookup.
#include "stats/personal_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/run_settings.h"
#include "tests/test_util.h"

namespace {

// Writes small address lists to a file, loads them and checks the console text, the resulting
// linked list and the lookups by address. PersonalList is global and a load appends to what is
// already there, so the fixture releases it before and after each test, and a test that loads
// independent lists in turn releases it between them.
class PersonalListTest : public ::testing::Test {
 protected:
  void SetUp() override { ReleasePersonalList(); }
  void TearDown() override {
    ReleasePersonalList();
    // Zero disarms the allocation failure, which could otherwise carry over into a later test's
    // load if its count had not been reached.
    FailNthPersonalEntryAllocation(0);
    ResetRunSettings();
  }

  // Loads bytes as the address list; gives the console text.
  std::string Load(const std::string& bytes) {
    WriteFile("list.txt", bytes);
    Settings.addressListPath = "list.txt";
    std::string console;
    PlatConsoleCapture(&console);
    LoadPersonalList();
    PlatConsoleCapture(nullptr);
    return console;
  }

  ScopedTempDir dir_;
};

// The entries as "address|file name|categories".
std::vector<std::string> Entries() {
  std::vector<std::string> entries;
  for (const PersonalEntry* e = PersonalList; e != nullptr; e = e->next) {
    entries.push_back(std::string(e->address) + "|" + e->fileName + "|" +
                      e->categories);
    // Loading only reads the list: no temporary file exists yet, so no entry may have a name for
    // one.
    EXPECT_TRUE(e->tempName.empty());
  }
  return entries;
}

TEST_F(PersonalListTest, OneEntryPerLinePiece) {
  // The address cases add one and two characters to this: 23 fit the 24-byte field with its
  // terminator, and of 24 the last, the 6, is dropped.
  const std::string a22 = "2:5020/1234.5678901234";  // 22 characters
  const std::string longName(300, 'n');
  // Its case expects a first piece of 6 + 4074 = 4080 characters; the remaining 4100 - 4074 = 26
  // x's become field 1 of a second entry, cut to 23.
  const std::string longLine(4100, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
  } cases[] = {
      {"three lines, the second blank",
       "2:50/1 a.txt NA\r\n\r\n3:1/1 b.txt F\r\n",
       {"2:50/1|a.txt|NA", "||", "3:1/1|b.txt|F"}},
      {"a last line without line end", "2:50/1 a.txt\r\n9:9/9 b.txt f",
       {"2:50/1|a.txt|", "9:9/9|b.txt|F"}},
      {"letters upper-cased, tabs and extra fields",
       "\t2:50/1\ta.txt  nAtr  extra words\r\n", {"2:50/1|a.txt|NATR"}},
      {"one field", "2:50/1\r\n", {"2:50/1||"}},
      {"address of 22, 23 and 24 characters",
       a22 + " a\r\n" + a22 + "5 b\r\n" + a22 + "56 c\r\n",
       {a22 + "|a|", a22 + "5|b|", a22 + "5|c|"}},
      {"categories cut to 7", "1:1/1 a natrfnat\r\n", {"1:1/1|a|NATRFNA"}},
      {"a long file name is kept whole", "1:1/1 " + longName + " N\r\n",
       {"1:1/1|" + longName + "|N"}},
      {"a line longer than a piece makes two entries",
       "1:1/1 " + longLine + "\r\n",
       {"1:1/1|" + std::string(4074, 'x') + "|",
        std::string(23, 'x') + "||"}},
      {"the line ends at a NUL", std::string("1:1/1 a\0b N\r\n", 13),
       {"1:1/1|a|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleasePersonalList();
    EXPECT_EQ(Load(c.bytes), "\nLoading address list...\nLoaded.\n");
    EXPECT_EQ(Entries(), c.entries);
  }
}

TEST_F(PersonalListTest, EmptyOrMissingFileGivesEmptyList) {
  // No bytes means no line and so no entry, unlike a blank line, which makes an empty one.
  EXPECT_EQ(Load(""), "\nLoading address list...\nLoaded.\n");
  EXPECT_EQ(PersonalList, nullptr);

  Settings.addressListPath = "missing.txt";
  std::string console;
  PlatConsoleCapture(&console);
  LoadPersonalList();
  PlatConsoleCapture(nullptr);
  EXPECT_EQ(console, "\nLoading address list...\nCan't open missing.txt\n");
  EXPECT_EQ(PersonalList, nullptr);
}

TEST_F(PersonalListTest, OutOfMemoryKeepsEntriesReadSoFar) {
  // Only the third allocation fails, so the absence of the fourth line below shows that loading
  // stopped rather than skipped one entry.
  FailNthPersonalEntryAllocation(3);
  EXPECT_EQ(Load("1:1/1 a\r\n2:2/2 b\r\n3:3/3 c\r\n4:4/4 d\r\n"),
            "\nLoading address list...\nMemory error!\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1:1/1|a|", "2:2/2|b|"}));
}

TEST_F(PersonalListTest, FindsTheFirstEntryOfTheSameAddress) {
  Load("9:99/9 first N\r\n"
       "\r\n"
       "9:99/9.0 second A\r\n"
       "2:50/1.3 point F\r\n");
  struct Case {
    const char* address;
    const char* fileName;  // null: no entry
  } cases[] = {
      {"9:99/9.0", "first"},   // a missing point counts as 0
      {"9:99/9", "first"},     // duplicates: only the first is found
      {"2:50/1.3", "point"},
      {"2:50/1", nullptr},
      {"", ""},                // the blank line reads as 0:0/0.0
      {"0:0/0.0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const PersonalEntry* entry = FindPersonalEntry(c.address);
    if (c.fileName == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->fileName, c.fileName);
    }
  }
}

// A lookup after the list changed sees the list as it is now: entries a
// second list added, and none of a list that was released.
TEST_F(PersonalListTest, LookupFollowsTheListAsItChanges) {
  Load("1:1/1 a N\r\n");
  // A hit and a miss are looked up before the list changes, so that an answer remembered from here
  // would fail the checks below.
  ASSERT_NE(FindPersonalEntry("1:1/1"), nullptr);
  EXPECT_EQ(FindPersonalEntry("2:2/2"), nullptr);
  Load("2:2/2 b N\r\n1:1/1 c N\r\n");
  ASSERT_NE(FindPersonalEntry("2:2/2"), nullptr);
  EXPECT_EQ(FindPersonalEntry("2:2/2")->fileName, "b");
  // The list is now a, b, c: c has the same address as a but comes later, so a is still found.
  EXPECT_EQ(FindPersonalEntry("1:1/1")->fileName, "a");
  ReleasePersonalList();
  Load("3:3/3 d N\r\n");
  EXPECT_EQ(FindPersonalEntry("1:1/1"), nullptr);
  EXPECT_EQ(FindPersonalEntry("2:2/2"), nullptr);
  ASSERT_NE(FindPersonalEntry("3:3/3"), nullptr);
}

}  // namespace
