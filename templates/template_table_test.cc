// Tests of the template table: the built-in texts, the message-number
// wiring, the state at start-up and its reset.
#include "templates/template_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "templates/template_scan.h"

namespace {

// The literal text a scan format begins with, "%%" read as one "%".
std::string LeadingLiteral(const char* format) {
  std::string literal;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f == '%') {
      // A "%" before any character but a second "%" starts a conversion and ends the literal; a
      // pair is stepped over by one, so a single sign is copied. "(%%) Traffic: %ld/%ld" thus
      // gives "(%) Traffic: ", stopping at the first "%ld".
      if (f[1] != '%') break;
      ++f;
    }
    literal += *f;
  }
  return literal;
}

// Stops with false at the first slot whose textPtr is not its own buffer, or the first pair whose
// pointer belongs to no full template. Good pointers alone don't pass: the last comparison also
// needs the Address text to be in place.
bool EveryPointerWired() {
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    if (TemplateTable[slot].textPtr != TemplateTable[slot].text) return false;
  }
  for (const MessageNumberPair& pair : MessageNumberTable) {
    if (FullTemplateSlotOf(pair.textPtr) < 0) return false;
  }
  return std::strcmp(TemplateText(TplAddress), "Address:  %s") == 0;
}

// Taken while the static objects of this file are initialised, before main
// and before any test has touched the table.
const bool kWiredBeforeMain = EveryPointerWired();

// The table, the pairs and the flags are globals shared by every test in the program, so they are
// reset on both sides of a test: nothing is inherited, and nothing a test overwrites is left
// behind.
class TemplateTableTest : public testing::Test {
 protected:
  void SetUp() override { ResetTemplateTable(); }
  void TearDown() override { ResetTemplateTable(); }
};

TEST_F(TemplateTableTest, IsCompleteBeforeMain) {
  // The value taken at start-up is tested, not a fresh call: SetUp has already reset the table
  // here, which would hide a table that was not ready by itself.
  EXPECT_TRUE(kWiredBeforeMain);
}

TEST_F(TemplateTableTest, BuiltInTexts) {
  // The texts stand in the order of TemplateSlot, because the slot number is the index.
  const char* const expected[kTemplateSlotCount] = {
      "(+) Session completed",
      "(!) Session aborted",
      "(!) Session aborted from keyboard",
      "Sent: %s (%ld), CPS: %d",
      "Recv: %s (%ld), CPS: %d",
      "ZSend-%d: %s (%ld)",
      "ZRecv-%d: %s (%ld)",
      "Receiving completed, average CPS: %d",
      "Sending completed, average CPS: %d",
      "Receiving completed, average CPS: %d",
      "Sending completed, average CPS: %d",
      "Address:  %s",
      "(%%) Traffic: %ld/%ld, on-line %s",
      "Sent: ",
      "Recv: ",
      "ZSend-",
      "ZRecv-",
      "Receiving completed, average CPS: ",
      "Sending completed, average CPS: ",
      "Receiving completed, average CPS: ",
      "Sending completed, average CPS: ",
      "Address:  ",
      "(%) Traffic: ",
  };
  for (int slot = 0; slot < kTemplateSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_STREQ(TemplateText(static_cast<TemplateSlot>(slot)),
                 expected[slot]);
    EXPECT_EQ(TemplateTable[slot].textPtr, TemplateTable[slot].text);
  }
  // Each prefix is the literal text its full template begins with.
  for (int slot = TplSent; slot <= TplTraffic; ++slot) {
    SCOPED_TRACE(slot);
    // The char array is compared with a std::string, so by content. For example, slot 5 (TplZSend)
    // begins with "ZSend-", which must be the text of slot 15 (PfxZSend).
    EXPECT_EQ(TemplateTable[slot + 10].text, LeadingLiteral(expected[slot]));
  }
  for (int slot = 0; slot < kFullTemplateCount; ++slot) {
    EXPECT_FALSE(TemplateLoaded[slot]);
  }
}

TEST_F(TemplateTableTest, MessageNumbersPointAtTheirSlots) {
  struct Row {
    uint16_t messageNumber;
    TemplateSlot slot;
  };
  // The rows are compared with MessageNumberTable index by index, so they must keep its ascending
  // order.
  const Row expected[kMessageNumberCount] = {
      {1085, TplAddress},   {1123, TplRecvDoneA},      {1124, TplRecvDoneB},
      {1125, TplSendDoneA}, {1126, TplSendDoneB},      {1132, TplZSend},
      {1133, TplZRecv},     {1134, TplRecv},           {1135, TplSent},
      {1157, TplSessionOk}, {1158, TplSessionAborted}, {1159, TplTraffic},
      {2029, TplSessionKbdAbort},
  };
  for (int i = 0; i < kMessageNumberCount; ++i) {
    SCOPED_TRACE(expected[i].messageNumber);
    EXPECT_EQ(MessageNumberTable[i].messageNumber, expected[i].messageNumber);
    // Addresses are compared, not texts: TplRecvDoneA and TplRecvDoneB hold the same text, so only
    // the pointer tells whether 1123 and 1124 are swapped.
    EXPECT_EQ(MessageNumberTable[i].textPtr,
              TemplateTable[expected[i].slot].text);
    EXPECT_EQ(FullTemplateSlotOf(MessageNumberTable[i].textPtr),
              expected[i].slot);
  }
  // A prefix slot lies in the same table but is no full template, so its pointer must give -1.
  EXPECT_EQ(FullTemplateSlotOf(TemplateTable[PfxSent].text), -1);
}

TEST_F(TemplateTableTest, ResetRestoresEverySlotAndPointer) {
  for (LogTemplate& slot : TemplateTable) {
    // Every byte is overwritten, the terminator too, so no old text can pass for a restored one.
    // Until the reset, the slot holds no valid string.
    std::memset(slot.text, 'x', kTemplateTextMax);
    slot.textPtr = nullptr;
  }
  for (MessageNumberPair& pair : MessageNumberTable) {
    pair = {0, nullptr};
  }
  TemplateLoaded[TplSent] = true;
  ResetTemplateTable();
  EXPECT_TRUE(EveryPointerWired());
  EXPECT_STREQ(TemplateText(TplTraffic), "(%%) Traffic: %ld/%ld, on-line %s");
  EXPECT_STREQ(TemplateText(PfxTraffic), "(%) Traffic: ");
  // The last pair shows that the reset reaches the end of the table.
  EXPECT_EQ(MessageNumberTable[kMessageNumberCount - 1].messageNumber, 2029);
  EXPECT_FALSE(TemplateLoaded[TplSent]);
}

TEST_F(TemplateTableTest, BuiltInTrafficTemplateScansTrafficLine) {
  const std::string_view line = "(%) Traffic: 1200/3400, on-line 0:05:12";
  // The prefix is searched for as plain text and so has one "%", while the scan format below needs
  // "%%" to match that same character.
  EXPECT_NE(line.find(TemplateText(PfxTraffic)), std::string_view::npos);
  int32_t sent = 0;
  int32_t received = 0;
  char online[16] = "";
  // The fields stand in the order of the format's conversions, and the text field carries its
  // buffer size. "0:05:12" takes 8 of the 16 bytes with its terminator.
  const ScanField fields[] = {ScanInt(&sent), ScanInt(&received),
                              ScanText(online, sizeof online)};
  EXPECT_EQ(ScanTemplate(line, TemplateText(TplTraffic), fields, 3), 3);
  EXPECT_EQ(sent, 1200);
  EXPECT_EQ(received, 3400);
  EXPECT_STREQ(online, "0:05:12");
}

}  // namespace
