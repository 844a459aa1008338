// Tests of the scans of recognised lines: the compiled program of each
// template gives what the scanner reading the template's text gives, for
// the built-in templates and for those of a language file.
#include "scan/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "settings/run_settings.h"
#include "templates/language_file.h"
#include "templates/template_table.h"
#include "tests/test_util.h"

namespace {

// The fields of a scan by its shape, as the dispatcher reads them.
void ExpectSameLine(LineShape shape, const ScannedLine& compiled,
                    const ScannedLine& reference) {
  EXPECT_EQ(compiled.count, reference.count);
  EXPECT_EQ(compiled.cps, reference.cps);
  EXPECT_EQ(compiled.category, reference.category);
  EXPECT_STREQ(compiled.text, reference.text);
  switch (shape) {
    case LineShape::kAddress:
      EXPECT_EQ(compiled.addressText.length, reference.addressText.length);
      EXPECT_EQ(compiled.addressText.hash, reference.addressText.hash);
      EXPECT_TRUE(compiled.addressText.key == reference.addressText.key);
      break;
    case LineShape::kTraffic:
      EXPECT_EQ(compiled.onlineSeconds, reference.onlineSeconds);
      break;
    case LineShape::kPlainTransfer:
    case LineShape::kBatchStart:
      EXPECT_EQ(compiled.file.size, reference.file.size);
      EXPECT_STREQ(compiled.file.upperName, reference.file.upperName);
      break;
    case LineShape::kBatchDone:
    case LineShape::kNone:
      break;
  }
}

// The message texts of the example logs (column 10 on), each also cut at
// every length and with each of its first nine bytes changed.
std::vector<std::string> MessagesOf(const std::string& log) {
  std::vector<std::string> messages;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line.size() <= 10 || line[2] != ':') continue;
    std::string text = line.substr(10) + "\n";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      messages.push_back(text.substr(0, cut));
    }
    // A byte of the first nine changed: a literal start that differs in
    // its last byte, or one past it.
    for (size_t changed = 0; changed < 9 && changed < text.size(); ++changed) {
      messages.push_back(text);
      messages.back()[changed] ^= 1;
    }
  }
  return messages;
}

// Every full template against every message: the line would not reach
// the scan with most of them, which makes the stops of every step show.
void ExpectSameScans(const std::vector<std::string>& messages) {
  PrepareLineScan();
  for (int slot = 0; slot < kFullTemplateCount; ++slot) {
    auto s = static_cast<TemplateSlot>(slot);
    SCOPED_TRACE(TemplateText(s));
    for (const std::string& message : messages) {
      SCOPED_TRACE(message);
      ExpectSameLine(ShapeOfSlot(s), ScanRecognisedLine(message, s),
                     ScanLineAs(message, TemplateText(s), ShapeOfSlot(s)));
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(ScanRecognisedLine, GivesWhatTheTemplateTextGives) {
  std::vector<std::string> messages =
      MessagesOf(ReadFile(SourcePath("examples/brindle.log")));
  std::vector<std::string> german =
      MessagesOf(ReadFile(SourcePath("examples/brindle_de.log")));
  messages.insert(messages.end(), german.begin(), german.end());
  {
    SCOPED_TRACE("built-in templates");
    ExpectSameScans(messages);
  }
  Settings.languagePath = SourcePath("examples/brindle_de.lng");
  std::string console;
  PlatConsoleCapture(&console);
  bool loaded = LoadLanguageFile();
  PlatConsoleCapture(nullptr);
  ASSERT_TRUE(loaded) << console;
  {
    SCOPED_TRACE("the German language file");
    ExpectSameScans(messages);
  }
  ResetTemplateTable();
  ResetRunSettings();
  PrepareLineScan();
}

// Every set of searched texts a line can hold: the template of its scan
// is the first of the dispatcher's order that the line has, whatever else
// it holds; none for a line with only session ends or nothing.
TEST(AheadScanSlot, TakesTheFirstTextInTheDispatchersOrder) {
  const TemplateSlot kOrder[][2] = {
      {PfxAddress, TplAddress},     {PfxSent, TplSent},
      {PfxRecv, TplRecv},           {PfxZSend, TplZSend},
      {PfxZRecv, TplZRecv},         {PfxRecvDoneA, TplRecvDoneA},
      {PfxSendDoneA, TplSendDoneA}, {PfxRecvDoneB, TplRecvDoneB},
      {PfxSendDoneB, TplSendDoneB}, {PfxTraffic, TplTraffic},
  };
  const FoundTexts all = (FoundTexts{1} << std::size(kFilterSlots)) - 1;
  for (FoundTexts found = 0; found <= all; ++found) {
    TemplateSlot expected = kTemplateSlotCount;
    for (const auto& entry : kOrder) {
      if ((found & FoundBit(entry[0])) != 0) {
        expected = entry[1];
        break;
      }
    }
    ASSERT_EQ(AheadScanSlot(found), expected) << found;
  }
}

}  // namespace
