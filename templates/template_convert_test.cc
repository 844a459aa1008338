// Tests of the template conversion: loaded mailer texts to scan formats and
// prefixes, slots left alone, and texts that grow past a slot.
#include "templates/template_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "templates/template_table.h"

namespace {

class TemplateConvertTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetTemplateTable();
    std::memcpy(builtIn_, TemplateTable, sizeof builtIn_);
  }
  void TearDown() override { ResetTemplateTable(); }

  // Puts a text into a full template the way the language file does.
  static void Load(TemplateSlot slot, const std::string& text) {
    ASSERT_LT(text.size(), kTemplateTextMax);
    std::memcpy(TemplateTable[slot].textPtr, text.c_str(), text.size() + 1);
    TemplateLoaded[slot] = true;
  }
  static void Convert() {
    DerivePrefixes();
    ConvertTemplates();
  }
  // The slot's text and pointer are as the reset left them.
  void ExpectBuiltIn(int slot) const {
    SCOPED_TRACE(slot);
    EXPECT_STREQ(TemplateTable[slot].text, builtIn_[slot].text);
    EXPECT_EQ(TemplateTable[slot].textPtr, builtIn_[slot].textPtr);
  }

  LogTemplate builtIn_[kTemplateSlotCount];
};

TEST_F(TemplateConvertTest, ConvertsLoadedTexts) {
  struct Row {
    TemplateSlot slot;
    const char* loaded;
    const char* converted;
    const char* prefix;
  };
  const Row rows[] = {
      // The mailer's English texts give the built-in forms.
      {TplSent, "Sent: %1 (%2), CPS: %3", "Sent: %s (%ld), CPS: %d", "Sent: "},
      {TplRecv, "Recv: %1 (%2), CPS: %3", "Recv: %s (%ld), CPS: %d", "Recv: "},
      {TplZSend, "ZSend-%1: %2", "ZSend-%d: %s (%ld)", "ZSend-"},
      {TplZSend, "ZSend-%1: %2 (%3)", "ZSend-%d: %s (%ld", "ZSend-"},
      {TplZRecv, "ZRecv-%1: %2 (%3)", "ZRecv-%d: %s (%ld", "ZRecv-"},
      {TplRecvDoneA, "Receiving completed, average CPS: %1",
       "Receiving completed, average CPS: %d",
       "Receiving completed, average CPS: "},
      {TplSendDoneA, "Sending completed, average CPS: %1",
       "Sending completed, average CPS: %d",
       "Sending completed, average CPS: "},
      {TplRecvDoneB, "Empfang beendet, CPS: %1", "Empfang beendet, CPS: %d",
       "Empfang beendet, CPS: "},
      {TplSendDoneB, "Senden beendet, CPS: %1", "Senden beendet, CPS: %d",
       "Senden beendet, CPS: "},
      {TplAddress, "Address:  %1", "Address:  %s", "Address:  "},
      {TplTraffic, "(%) Traffic: %1/%2, on-line %3",
       "(%%) Traffic: %ld/%ld, on-line %s", "(%) Traffic: "},
      // Text after the last placeholder of an ending rewrite is dropped; the
      // prefix is the part before "%1".
      {TplSendDoneA, "Sending completed, average CPS: %1 (ok)",
       "Sending completed, average CPS: %d", "Sending completed, average CPS: "},
      // Only the first "%1" is rewritten; the prefix ends before it.
      {TplSent, "Sent: %1 %1 (%2), CPS: %3", "Sent: %s %1 (%ld), CPS: %d",
       "Sent: "},
      {TplTraffic, "(%) T: %1/%2 %1 (%)", "(%%) T: %ld/%ld %1 (%)",
       "(%) T: "},
      // No placeholder: the template stays, the prefix is the whole text;
      // only the send batch start gains a size.
      {TplSent, "Datei gesendet", "Datei gesendet", "Datei gesendet"},
      {TplZSend, "Sende Datei", "Sende Datei (%ld)", "Sende Datei"},
      {TplZRecv, "Empfange Datei", "Empfange Datei", "Empfange Datei"},
      {TplAddress, "", "", ""},
      // The receive batch start without "%3" gets no size conversion.
      {TplZRecv, "ZRecv-%1: %2", "ZRecv-%d: %s", "ZRecv-"},
      // "(%)" is the traffic marker only in the traffic slot.
      {TplSent, "(%) Sent: %1 (%2), CPS: %3", "(%) Sent: %s (%ld), CPS: %d",
       "(%) Sent: "},
      {TplTraffic, "Traffic: %1/%2, %3", "Traffic: %ld/%ld, %s", "Traffic: "},
      // Placeholders out of order: each rewrite acts where its own
      // placeholder stands, and an ending one cuts whatever follows.
      {TplSent, "%3 CPS, %1 (%2)", "%d", "%3 CPS, "},
      // A "%" of the text's own passes through.
      {TplRecvDoneA, "100% fertig, CPS: %1", "100% fertig, CPS: %d",
       "100% fertig, CPS: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.loaded);
    ResetTemplateTable();
    Load(row.slot, row.loaded);
    Convert();
    EXPECT_STREQ(TemplateText(row.slot), row.converted);
    EXPECT_STREQ(TemplateText(static_cast<TemplateSlot>(row.slot + 10)),
                 row.prefix);
  }
}

TEST_F(TemplateConvertTest, LeavesSlotsNotLoadedAndSessionTextsAlone) {
  Load(TplAddress, "Adresse: %1");
  // Loaded session texts are substrings, never converted.
  Load(TplSessionOk, "(+) Sitzung %1 beendet (%)");
  Convert();
  EXPECT_STREQ(TemplateText(TplAddress), "Adresse: %s");
  EXPECT_STREQ(TemplateText(PfxAddress), "Adresse: ");
  EXPECT_STREQ(TemplateText(TplSessionOk), "(+) Sitzung %1 beendet (%)");
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    if (slot == TplAddress || slot == PfxAddress || slot == TplSessionOk) {
      continue;
    }
    ExpectBuiltIn(slot);
  }
  // A second round does not touch the built-in send batch start either.
  Convert();
  ExpectBuiltIn(TplZSend);
}

// Texts at and around the slot's 79 characters: the result is the full
// conversion cut to 79 characters, and nothing after the slot changes.
TEST_F(TemplateConvertTest, CutsGrowingTextsAtTheSlotEnd) {
  struct Row {
    TemplateSlot slot;
    const char* head;  // filler goes between head and tail
    const char* tail;
    const char* convertedHead;
    const char* convertedTail;
  };
  const Row rows[] = {
      {TplZSend, "S%1 %2", "", "S%d %s", " (%ld)"},   // +6 at the end
      {TplSent, "S%1 (%2) ", "%3", "S%s (%ld) ", "%d"},  // +1 in the middle
      {TplZRecv, "Z%1 %2 ", "%3", "Z%d %s ", "%ld"},   // +1 at the end
      {TplTraffic, "(%) %1 %2 ", "%3", "(%%) %ld %ld ", "%s"},  // +3
      {TplAddress, "A ", "%1", "A ", "%s"},            // no growth
  };
  for (const Row& row : rows) {
    for (size_t length = kTemplateTextMax - 8; length < kTemplateTextMax;
         ++length) {
      std::string head = row.head;
      std::string tail = row.tail;
      std::string filler(length - head.size() - tail.size(), '.');
      SCOPED_TRACE(head + filler + tail);
      ResetTemplateTable();
      Load(row.slot, head + filler + tail);
      Convert();
      std::string expected = row.convertedHead + filler + row.convertedTail;
      if (expected.size() > kTemplateTextMax - 1) {
        expected.resize(kTemplateTextMax - 1);
      }
      EXPECT_EQ(std::string(TemplateText(row.slot)), expected);
      EXPECT_EQ(TemplateTable[row.slot].textPtr, TemplateTable[row.slot].text);
      ExpectBuiltIn(row.slot + 1);
    }
  }
}

TEST(InsertChar, MovesTheRestRightWithinCapacity) {
  struct Row {
    const char* text;
    size_t capacity;
    size_t position;
    bool result;
    const char* after;
  };
  const Row rows[] = {
      {"abc", 8, 1, true, "aXbc"},
      {"abc", 8, 0, true, "Xabc"},
      {"abc", 8, 3, true, "abcX"},    // at the terminator: appended
      {"abc", 8, 4, false, "abc"},    // past the text
      {"abc", 5, 1, true, "aXbc"},    // just fits
      {"abc", 4, 1, true, "aXb"},     // full: the last character goes
      {"abc", 4, 3, true, "abc"},     // full: the inserted one itself goes
      {"", 1, 0, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " at " + std::to_string(row.position) +
                 " in " + std::to_string(row.capacity));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, row.text);
    EXPECT_EQ(InsertChar(buffer, row.capacity, row.position, 'X'), row.result);
    EXPECT_STREQ(buffer, row.after);
    for (size_t i = row.capacity; i < sizeof buffer; ++i) {
      if (i > std::strlen(row.text)) {
        EXPECT_EQ(buffer[i], '#') << i;
      }
    }
  }
}

}  // namespace
