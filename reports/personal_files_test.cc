// Tests of the personal statistics files: their layout byte for byte, the
// entries that get no file, and the move to the listed name.
#include "reports/personal_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/run_settings.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"
#include "tests/test_util.h"

namespace {

const std::string kRule = std::string(48, '-') + "\r\n";
const std::string kIndent(17, ' ');
// The period line over the placeholder: 60 of its 61 bytes, so its last
// byte, a lone LF, stays as line 3.
const std::string kTop =
    "File Traffic from 15 Mar - 08:00:01 to 16 Mar - 20:30:15\r\n\r\n\n";
const std::string kColumns =
    "  Date     Time            File       Size   CPS\r\n";

std::string Footer() {
  return std::string(ProgramTitle) + ". Version " + ProgramVersion + "\r\n" +
         ProgramNotice + "\r\n";
}

class PersonalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleasePersonalList();
    std::strcpy(ReportPeriod.startDate, "15 Mar");
    std::strcpy(ReportPeriod.startTime, "08:00:01");
    std::strcpy(ReportPeriod.currentDate, "16 Mar");
    std::strcpy(ReportPeriod.currentTime, "20:30:15");
    PlatConsoleCapture(&console_);
  }
  void TearDown() override {
    PlatConsoleCapture(nullptr);
    PlatFailNthOperation(0);
    ReleasePersonalList();
    ResetRunTotals();
  }

  ScopedTempDir dir_;
  std::string console_;
};

// Appends an entry as LoadPersonalList makes it.
void AddEntry(const char* address, const char* fileName,
              const char* categories) {
  PersonalEntry* entry = new PersonalEntry;
  std::strcpy(entry->address, address);
  entry->fileName = fileName;
  std::strcpy(entry->categories, categories);
  entry->key = ParseAddressKey(address);
  PersonalEntry** tail = &PersonalList;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = entry;
}

// The names in the current directory that begin with "_ta".
std::vector<std::string> TempFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : ListDir(dir))
    if (name.rfind("_ta", 0) == 0) names.push_back(name);
  return names;
}

// Three transfers of 2:50/1 (N in, A out, F in), one of an unlisted
// address, then a category block.
void WriteActivity() {
  WritePersonalRow("15 Mar", "08:00:05", "2:50/1.0", Direction::kInbound,
                   "0001ABCD.PKT", 1234, 1234, 'N', ReportLine);
  WritePersonalRow("15 Mar", "08:01:00", "2:50/1", Direction::kOutbound,
                   "0001ABCD.MO0", 102400, 0, 'A', ReportLine);
  WritePersonalRow("15 Mar", "08:02:00", "3:3/3", Direction::kInbound,
                   "OTHER.PKT", 10, 10, 'N', ReportLine);
  WritePersonalRow("16 Mar", "20:30:00", "2:50/1", Direction::kInbound,
                   "README.TXT", 5000000, -1, 'F', ReportLine);
  PlatFile* block = OpenPersonalBlock("2:50/1");
  ASSERT_NE(block, nullptr);
  PlatWrite(block, "BLOCK\n");
  PlatClose(block);
}

TEST_F(PersonalFilesTest, FileLayoutByCategories) {
  // The marker is seen from the listed address: a file received from it
  // shows "<=".
  const std::string rowN =
      "15 Mar 08:00:05 <= 0001ABCD.PKT      1.21K  1234\r\n";
  const std::string rowA =
      "15 Mar 08:01:00 => 0001ABCD.MO0       100K     0\r\n";
  const std::string rowF =
      "16 Mar 20:30:00 <=   README.TXT      4.77M    -1\r\n";
  struct Case {
    const char* categories;
    std::string heading;  // from the categories heading to the rows
  } cases[] = {
      {"NA", "File categories: NetMail\r\n" + kIndent + "ARCMail\r\n" +
                 kIndent + "\r\n" + kColumns + kRule + rowN + rowA},
      {"F", "File categories: Other Files\r\n\r\n" + kColumns + kRule + rowF},
      {"NATRF", "File categories: All\r\n\r\n" + kColumns + kRule + rowN +
                    rowA + rowF},
      {"NNNNN", "File categories: All\r\n\r\n" + kColumns + kRule + rowN},
      {"T", "File categories: TICs\r\n" + kIndent + "\r\n" + kColumns + kRule},
      {"", ""},  // no heading and no rows, the block still comes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.categories);
    AddEntry("2:50/1", "p.txt", c.categories);
    WriteActivity();
    FinishPersonalFiles(true);
    EXPECT_EQ(ReadFile("p.txt"),
              kTop + "Personal statistics for the address: 2:50/1\r\n\r\n" +
                  c.heading + kRule + "\r\n" + "BLOCK\r\n" + Footer());
    EXPECT_EQ(PersonalList, nullptr);
    EXPECT_TRUE(TempFiles(".").empty());
  }
}

TEST_F(PersonalFilesTest, EntriesWithoutActivityOrNameGetNoFile) {
  WriteFile("old.txt", "OLD");
  AddEntry("3:3/3", "old.txt", "N");  // never in the log
  AddEntry("", "", "");                // a blank line
  AddEntry("4:4/4", "", "");           // a line of one field
  EXPECT_EQ(OpenPersonalBlock(""), nullptr);
  EXPECT_EQ(OpenPersonalBlock("4:4/4"), nullptr);
  WritePersonalRow("15 Mar", "08:00:05", "0:0/0", Direction::kInbound, "A",
                   1, 1, 'N', ReportLine);
  EXPECT_EQ(OpenPersonalBlock("5:5/5"), nullptr);  // not listed
  FinishPersonalFiles(true);
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(ReadFile("old.txt"), "OLD");
  EXPECT_EQ(console_,
            "\nProcessing address list...\nAddress:                     "
            "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b               3:3/3"
            "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b                    "
            "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b               4:4/4"
            "\nProcessed.\n");
}

TEST_F(PersonalFilesTest, OnlyTheFirstEntryOfAnAddressIsWritten) {
  WriteFile("second.txt", "OLD");
  AddEntry("2:50/1", "first.txt", "N");
  AddEntry("2:50/1.0", "second.txt", "NA");
  WriteActivity();
  FinishPersonalFiles(true);
  const std::string first = ReadFile("first.txt");
  EXPECT_NE(first.find("0001ABCD.PKT"), std::string::npos);
  EXPECT_EQ(first.find("0001ABCD.MO0"), std::string::npos);  // not "N"
  EXPECT_NE(first.find("BLOCK"), std::string::npos);
  EXPECT_EQ(ReadFile("second.txt"), "OLD");
}

// Creating the temporary file fails: one message, no file, no later try.
TEST_F(PersonalFilesTest, TemporaryFileThatCannotBeCreated) {
  WriteFile("p.txt", "OLD");
  AddEntry("2:50/1", "p.txt", "NA");
  errno = 0;  // the failure switch leaves errno as it was
  PlatFailNthOperation(1);
  EXPECT_EQ(OpenPersonalBlock("2:50/1"), nullptr);
  EXPECT_EQ(console_, "Can't open _ta\n");
  WritePersonalRow("15 Mar", "08:00:05", "2:50/1", Direction::kInbound,
                   "X.PKT", 1, 1, 'N', ReportLine);
  EXPECT_EQ(OpenPersonalBlock("2:50/1"), nullptr);
  EXPECT_EQ(console_, "Can't open _ta\n");
  FinishPersonalFiles(true);
  EXPECT_EQ(ListDir("."), std::vector<std::string>{"p.txt"});
  EXPECT_EQ(ReadFile("p.txt"), "OLD");
}

TEST_F(PersonalFilesTest, MoveThatFailsLosesNothing) {
  const std::string complete =
      kTop + "Personal statistics for the address: 2:50/1\r\n\r\n" +
      "File categories: Other Files\r\n\r\n" + kColumns + kRule +
      "16 Mar 20:30:00 <=   README.TXT      4.77M    -1\r\n" + kRule +
      "\r\nBLOCK\r\n" + Footer();

  // The rename fails once (operation 8, after the reopen and its buffer,
  // two writes, the seek, the flush to the disk and the close): a copy
  // beside the target is renamed over the older file.
  {
    ScopedTempDir work;
    ASSERT_TRUE(std::filesystem::create_directory("out"));
    WriteFile("out/p.txt", "OLD");
    AddEntry("2:50/1", "out/p.txt", "F");
    WriteActivity();
    PlatFailNthOperation(8);
    FinishPersonalFiles(true);
    EXPECT_EQ(ReadFile("out/p.txt"), complete);
    EXPECT_EQ(ListDir("out"), std::vector<std::string>{"p.txt"});
    EXPECT_TRUE(TempFiles(".").empty());
  }
  // The target's directory does not exist: the temporary file is deleted
  // and the file named.
  {
    ScopedTempDir work;
    console_.clear();
    AddEntry("2:50/1", "missing/p.txt", "F");
    WriteActivity();
    FinishPersonalFiles(true);
    EXPECT_TRUE(TempFiles(".").empty());
    EXPECT_NE(console_.find("\nCan't write missing/p.txt\n"),
              std::string::npos);
  }
}

// A temporary file that can't be completed (reopened, written or written
// to the disk) or that a write failed on replaces nothing: it is deleted,
// the older file stays and is named. After a log that was not read whole
// no file is replaced, without a message of its own.
TEST_F(PersonalFilesTest, IncompleteFileReplacesNothing) {
  struct Case {
    const char* name;
    int failing;  // the operation that fails, 0 for none
    bool incomplete;
    bool replace;
    const char* message;
  } cases[] = {
      {"reopen fails", 1, false, true, "\nCan't write p.txt\n"},
      {"a row's write failed", 0, true, true, "\nCan't write p.txt\n"},
      {"log not read whole", 0, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir work;
    console_.clear();
    WriteFile("p.txt", "OLD");
    AddEntry("2:50/1", "p.txt", "");
    WriteActivity();
    PersonalList->incomplete = c.incomplete;
    PlatFailNthOperation(c.failing);
    FinishPersonalFiles(c.replace);
    PlatFailNthOperation(0);
    EXPECT_EQ(ReadFile("p.txt"), "OLD");
    EXPECT_EQ(ListDir("."), std::vector<std::string>{"p.txt"});
    EXPECT_EQ(console_.find("Can't write"),
              c.message == nullptr ? std::string::npos
                                   : console_.find(c.message) + 1);
  }
}

// The text of head, number and tail together.
std::string Numbered(const char* head, int number, const char* tail) {
  std::string text = head;
  text += std::to_string(number);
  text += tail;
  return text;
}

// The rows of many addresses, taking turns as their sessions do, give the
// bytes of the same rows written address by address: through more files
// than stay open (the rows of a closed file held for its next open) and
// past the memory the held rows may take (all of them written out then).
TEST_F(PersonalFilesTest, InterleavedRowsKeepTheirOrder) {
  constexpr int kEntries = 3 * kPersonalRowStreamsMax;
  const std::string name(80, 'N');  // rows of about 130 bytes
  // Enough rows that those of the closed files exceed the held memory.
  const int rows = static_cast<int>(
      2 * kPersonalHeldRowsMax / (130 * (kEntries - kPersonalRowStreamsMax)) +
      2);
  auto run = [&](bool interleaved) {
    for (int i = 0; i < kEntries; ++i) {
      AddEntry(Numbered("2:50/", i + 1, "").c_str(),
               Numbered("p", i, ".txt").c_str(), "N");
    }
    auto row = [&](int entry, int k) {
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", k / 3600 % 24,
                    k / 60 % 60, k % 60);
      WritePersonalRow("15 Mar", time,
                       Numbered("2:50/", entry + 1, "").c_str(),
                       Direction::kInbound, name.c_str(), 100 + entry, k, 'N',
                       ReportLine);
    };
    for (int outer = 0; outer < (interleaved ? rows : kEntries); ++outer) {
      for (int inner = 0; inner < (interleaved ? kEntries : rows); ++inner) {
        if (interleaved) {
          row(inner, outer);
        } else {
          row(outer, inner);
        }
      }
    }
    for (int i = 0; i < kEntries; ++i) {
      PlatFile* block =
          OpenPersonalBlock(Numbered("2:50/", i + 1, "").c_str());
      ASSERT_NE(block, nullptr);
      PlatWrite(block, "BLOCK\n");
      ClosePersonalBlock(block);
    }
    FinishPersonalFiles(true);
  };
  std::vector<std::string> byAddress;
  {
    ScopedTempDir work;
    run(false);
    for (int i = 0; i < kEntries; ++i)
      byAddress.push_back(ReadFile(Numbered("p", i, ".txt")));
  }
  ASSERT_NE(byAddress[0].find("00:00:00 <= " + name), std::string::npos);
  ScopedTempDir work;
  run(true);
  for (int i = 0; i < kEntries; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadFile(Numbered("p", i, ".txt")), byAddress[i]);
  }
  EXPECT_TRUE(TempFiles(".").empty());
  EXPECT_EQ(console_.find("Can't"), std::string::npos);
}

}  // namespace
