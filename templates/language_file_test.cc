// Tests of the language-file reader on real files: the header rejections,
// the lookup of the wanted messages, strings cut to their slot, offsets
// outside the string area and files cut short at every length.
#include "templates/language_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/run_settings.h"
#include "templates/template_table.h"
#include "tests/lng_builder.h"
#include "tests/test_util.h"

namespace {

// The mailer's English texts of the 13 messages, in message-number order.
std::vector<LngMessage> EnglishMessages() {
  return {
      {1085, "Address:  %1"},
      {1123, "Receiving completed, average CPS: %1"},
      {1124, "Receiving completed, average CPS: %1"},
      {1125, "Sending completed, average CPS: %1"},
      {1126, "Sending completed, average CPS: %1"},
      {1132, "ZSend-%1: %2"},
      {1133, "ZRecv-%1: %2 (%3)"},
      {1134, "Recv: %1 (%2), CPS: %3"},
      {1135, "Sent: %1 (%2), CPS: %3"},
      {1157, "(+) Session completed"},
      {1158, "(!) Session aborted"},
      {1159, "(%) Traffic: %1/%2, on-line %3"},
      {2029, "(!) Session aborted from keyboard"},
  };
}

struct LoadResult {
  bool loaded;
  std::string console;
};

class LanguageFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetRunSettings();
    ResetTemplateTable();
    std::memcpy(builtIn_, TemplateTable, sizeof builtIn_);
  }
  void TearDown() override {
    PlatConsoleCapture(nullptr);
    PlatFailNthOperation(0);
    ResetTemplateTable();
    ResetRunSettings();
  }

  // Loads path as the /l: file, capturing the console.
  static LoadResult Load(const std::string& path) {
    Settings.languagePath = path;
    LoadResult result;
    PlatConsoleCapture(&result.console);
    result.loaded = LoadLanguageFile();
    PlatConsoleCapture(nullptr);
    return result;
  }
  static LoadResult LoadBytes(const std::string& bytes) {
    WriteFile("test.lng", bytes);
    return Load("test.lng");
  }

  bool TableIsBuiltIn() const {
    for (bool loaded : TemplateLoaded) {
      if (loaded) return false;
    }
    return std::memcmp(TemplateTable, builtIn_, sizeof builtIn_) == 0;
  }
  void ExpectSlotBuiltIn(int slot) const {
    SCOPED_TRACE(slot);
    EXPECT_STREQ(TemplateTable[slot].text, builtIn_[slot].text);
  }
  // Every slot terminated inside its buffer and pointing at itself.
  static void ExpectTableSane() {
    for (const LogTemplate& slot : TemplateTable) {
      EXPECT_LT(strnlen(slot.text, kTemplateTextMax), kTemplateTextMax);
      EXPECT_EQ(slot.textPtr, slot.text);
    }
  }

  ScopedTempDir dir_;
  LogTemplate builtIn_[kTemplateSlotCount];
};

const char kRejected[] = "Can't read language info from test.lng\n";
const char kProcessed[] = "\nProcessing test.lng...\nProcessed.\n";

TEST_F(LanguageFileTest, RejectsBadHeaders) {
  const std::string valid = BuildLngFile(EnglishMessages());
  std::string lowerSignature = kLngSignature;
  lowerSignature[5] = 'l';  // "language"
  LngLayout wrongFirstByte;
  wrongFirstByte.signatureLength = 0x1A;
  LngLayout wrongCase;
  wrongCase.signature = lowerSignature;
  LngLayout noMessages;
  noMessages.messageCount = 0;
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"empty file", ""},
      {"first byte only", valid.substr(0, 1)},
      {"first byte not 0x1B", BuildLngFile(EnglishMessages(), wrongFirstByte)},
      {"signature in another case", BuildLngFile(EnglishMessages(), wrongCase)},
      {"signature cut short", valid.substr(0, 20)},
      {"message count 0", BuildLngFile(EnglishMessages(), noMessages)},
      {"message count cut short", valid.substr(0, 29)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetTemplateTable();
    LoadResult result = LoadBytes(row.bytes);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.console, kRejected);
    EXPECT_TRUE(TableIsBuiltIn());
  }
}

TEST_F(LanguageFileTest, RejectsWhatCannotBeOpenedOrRead) {
  // Missing, under a path longer than any fixed buffer.
  std::string longPath;
  for (int i = 0; i < 150; ++i) longPath += "./";
  longPath += "missing.lng";
  LoadResult missing = Load(longPath);
  EXPECT_FALSE(missing.loaded);
  EXPECT_EQ(missing.console, "Can't read language info from " + longPath + "\n");
  EXPECT_TRUE(TableIsBuiltIn());

  ASSERT_TRUE(std::filesystem::create_directory("folder.lng"));
  LoadResult folder = Load("folder.lng");
  EXPECT_FALSE(folder.loaded);
  EXPECT_EQ(folder.console, "Can't read language info from folder.lng\n");
  EXPECT_TRUE(TableIsBuiltIn());

  WriteFile("test.lng", BuildLngFile(EnglishMessages()));
  PlatFailNthOperation(1);
  LoadResult failedOpen = Load("test.lng");
  EXPECT_FALSE(failedOpen.loaded);
  EXPECT_EQ(failedOpen.console, kRejected);
  EXPECT_TRUE(TableIsBuiltIn());
}

// The mailer's own English texts convert back to the built-in table; the
// one form the conversion can't give is the closing parenthesis after the
// receive batch start's size, which the scan never needs.
TEST_F(LanguageFileTest, EnglishFileGivesTheBuiltInTable) {
  LoadResult result = LoadBytes(BuildLngFile(EnglishMessages()));
  EXPECT_TRUE(result.loaded);
  EXPECT_EQ(result.console, kProcessed);
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    if (slot != TplZRecv) ExpectSlotBuiltIn(slot);
  }
  EXPECT_STREQ(TemplateText(TplZRecv), "ZRecv-%d: %s (%ld");
  for (bool loaded : TemplateLoaded) EXPECT_TRUE(loaded);
  ExpectTableSane();
}

TEST_F(LanguageFileTest, FirstOfDuplicateEntriesWins) {
  std::vector<LngMessage> messages = EnglishMessages();
  messages.insert(messages.begin() + 2, {1135, "Gesendet: %1 (%2), CPS: %3"});
  LoadBytes(BuildLngFile(messages));
  EXPECT_STREQ(TemplateText(TplSent), "Gesendet: %s (%ld), CPS: %d");
  EXPECT_STREQ(TemplateText(PfxSent), "Gesendet: ");
}

TEST_F(LanguageFileTest, MissingMessageKeepsItsBuiltInSlot) {
  std::vector<LngMessage> messages = EnglishMessages();
  messages.erase(messages.begin());  // 1085
  for (LngMessage& message : messages) {
    if (message.number == 1135) message.text = "Gesendet: %1 (%2), CPS: %3";
  }
  LoadResult result = LoadBytes(BuildLngFile(messages));
  EXPECT_EQ(result.console, kProcessed);
  ExpectSlotBuiltIn(TplAddress);
  ExpectSlotBuiltIn(PfxAddress);
  EXPECT_FALSE(TemplateLoaded[TplAddress]);
  EXPECT_STREQ(TemplateText(TplSent), "Gesendet: %s (%ld), CPS: %d");
  EXPECT_TRUE(TemplateLoaded[TplSessionKbdAbort]);
}

TEST_F(LanguageFileTest, LengthByteZeroGivesEmptyText) {
  std::vector<LngMessage> messages = EnglishMessages();
  messages[8].text = "";  // 1135
  LoadBytes(BuildLngFile(messages));
  EXPECT_STREQ(TemplateText(TplSent), "");
  EXPECT_STREQ(TemplateText(PfxSent), "");
  EXPECT_TRUE(TemplateLoaded[TplSent]);
}

// The string area lies at the end of the file: bytes after the index, even
// ones shaped like a string area of their own, are never read.
TEST_F(LanguageFileTest, BytesBetweenIndexAndStringAreaHaveNoEffect) {
  std::vector<LngMessage> decoys = EnglishMessages();
  for (LngMessage& message : decoys) message.text = "decoy %1";
  const std::string decoyFile = BuildLngFile(decoys);
  LngLayout withGap;
  withGap.gap = decoyFile.substr(kLngHeaderSize + 4 * decoys.size());
  LoadBytes(BuildLngFile(EnglishMessages(), withGap));
  LogTemplate withGapTable[kTemplateSlotCount];
  std::memcpy(withGapTable, TemplateTable, sizeof withGapTable);

  ResetTemplateTable();
  LoadBytes(BuildLngFile(EnglishMessages()));
  EXPECT_EQ(std::memcmp(withGapTable, TemplateTable, sizeof withGapTable), 0);
}

// Strings of 79 characters fit a slot; longer ones are cut to 79.
TEST_F(LanguageFileTest, CutsLongStringsToTheSlot) {
  for (size_t length : {78u, 79u, 80u, 81u, 255u}) {
    SCOPED_TRACE(length);
    ResetTemplateTable();
    std::vector<LngMessage> messages = EnglishMessages();
    messages[9].text = std::string(length, 'c');  // 1157, never converted
    messages[10].text = "(!) Abbruch";            // its neighbour
    LoadBytes(BuildLngFile(messages));
    EXPECT_EQ(std::string(TemplateText(TplSessionOk)),
              std::string(length < kTemplateTextMax ? length : 79, 'c'));
    EXPECT_STREQ(TemplateText(TplSessionAborted), "(!) Abbruch");
    ExpectTableSane();
  }
}

TEST_F(LanguageFileTest, OffsetOutsideStringAreaLeavesSlot) {
  const std::string areaEnd = "(+) Ende";
  struct Row {
    const char* name;
    int stringOffset;  // of message 1157
    int stringAreaSize;
  };
  const int area = static_cast<int>(
      BuildLngFile(EnglishMessages()).size() - kLngHeaderSize -
      4 * EnglishMessages().size());
  const Row rows[] = {
      {"offset 0, before the area", 0, -1},
      {"offset one past the area", area + 1, -1},
      {"largest offset", 65535, -1},
      {"area larger than the file", 1, 65535},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetTemplateTable();
    std::vector<LngMessage> messages = EnglishMessages();
    messages[9].stringOffset = row.stringOffset;
    LngLayout layout;
    layout.stringAreaSize = row.stringAreaSize;
    LoadResult result = LoadBytes(BuildLngFile(messages, layout));
    EXPECT_EQ(result.console, kProcessed);
    ExpectSlotBuiltIn(TplSessionOk);
    EXPECT_FALSE(TemplateLoaded[TplSessionOk]);
  }
}

// A string whose length byte promises more than the file holds gives the
// bytes that are there.
TEST_F(LanguageFileTest, StringRunningPastTheEndGivesWhatIsThere) {
  std::vector<LngMessage> messages = EnglishMessages();
  messages.back().lengthByte = 200;  // 2029, the last string of the file
  LoadBytes(BuildLngFile(messages));
  EXPECT_STREQ(TemplateText(TplSessionKbdAbort),
               "(!) Session aborted from keyboard");
  ExpectTableSane();
}

// Indexes of more than 8191 entries and string areas of 32768 bytes and
// more are read in full.
TEST_F(LanguageFileTest, LargeIndexAndStringArea) {
  std::vector<LngMessage> messages;
  for (int i = 0; i < 9000; ++i) {
    messages.push_back({static_cast<uint16_t>(3000 + i), i < 200 ?
                        std::string(200, 'f') : std::string()});
  }
  for (const LngMessage& message : EnglishMessages()) {
    messages.push_back(message);
  }
  messages.back().text = "(!) Tastatur";
  const std::string bytes = BuildLngFile(messages);
  ASSERT_GT(bytes.size(), 40000u);
  LoadResult result = LoadBytes(bytes);
  EXPECT_EQ(result.console, kProcessed);
  EXPECT_STREQ(TemplateText(TplSessionKbdAbort), "(!) Tastatur");
  ExpectSlotBuiltIn(TplSent);
  EXPECT_TRUE(TemplateLoaded[TplSent]);
}

// A valid file cut at every length: no crash, no read past the file, every
// slot within its buffer. Cut inside the checked header it is rejected and
// the table stays as built in.
TEST_F(LanguageFileTest, FileCutAtEveryLength) {
  std::vector<LngMessage> messages = EnglishMessages();
  messages[3].text = "Senden fertig, CPS: %1 " + std::string(70, 'x');
  const std::string bytes = BuildLngFile(messages);
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    ResetTemplateTable();
    LoadResult result = LoadBytes(bytes.substr(0, length));
    ExpectTableSane();
    if (length < 30) {
      EXPECT_FALSE(result.loaded);
      EXPECT_EQ(result.console, kRejected);
      EXPECT_TRUE(TableIsBuiltIn());
    } else {
      EXPECT_TRUE(result.loaded);
      EXPECT_EQ(result.console, kProcessed);
    }
  }
}

}  // namespace
