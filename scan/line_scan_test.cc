// Tests of the scans of recognised lines: the compiled program of each
// template gives what the scanner reading the template's text gives, for
// the built-in templates and for those of a language file.
#include "scan/line_scan.h"

#include <gtest/gtest.h>

#include <cstring>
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

// The file name of a batch start: the last component of its path as the
// path's buffer of kPathMax bytes holds it (cut there and at a NUL),
// without a drive letter and colon, after the last backslash, cut to 15
// characters. Paths with backslashes near their ends and far from them
// (and either side of each sixteenth byte), forward slashes, a NUL, no
// name, and more than the buffer holds; each followed by the size, and
// ending the line.
TEST(ScanLineAs, TakesTheFileNameOfABatchStartsPath) {
  const std::string longDirs(300, 'd');
  const std::string nul(1, '\0');
  const std::string paths[] = {
      "C:\\BRINDLE\\OUT\\2738350B.MO5",
      "E:\\FILEBOX\\F26A0CBE.FR2",
      "C:\\IN\\4780672a.tic",
      "X.TIC", "c:X.TIC", "1:X.TIC", "C", "C:", "C:\\", "\\", "DIR\\",
      "a/b/c.zip", "C:\\a/b\\c/d.zip",
      "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.LONGNAME",
      std::string("C:\\") + std::string(20, 'n'),
      std::string("\\") + std::string(15, 'n') + "\\x",
      std::string("\\") + std::string(16, 'n'),
      std::string("\\") + std::string(31, 'n'),
      std::string(17, 'n') + std::string("\\") + std::string(16, 'm'),
      std::string(40, 'n') + std::string("\\a") + std::string(30, 'm'),
      std::string("C:\\IN\\") + nul + "X.TIC",
      std::string("C:\\IN\\AB") + nul + "\\X.TIC",
      std::string(20, 'n') + std::string("\\A") + nul + "B\\C",
      std::string(300, 'd') + "\\NAME.TIC",
      std::string(250, 'd') + "\\NAME.TIC",
      std::string(254, 'd') + "\\NAME.TIC",
      std::string("C:") + std::string(257, 'd') + "\\X",
      std::string(14, 'n') + "\\" + std::string(20, 'm'),
      std::string(15, 'n') + "\\" + std::string(20, 'm'),
      std::string(16, 'n') + "\\" + std::string(20, 'm'),
      std::string("C:\\") + std::string(58, 'n') + "\\X",
      std::string("C:\\") + std::string(59, 'n') + "\\X",
      std::string("C:\\") + std::string(60, 'n') + "\\X",
      std::string(62, 'n') + "\\" + nul,
      std::string(63, 'n') + nul,
      std::string(40, 'n') + nul + "\\" + std::string(23, 'm'),
      std::string("\\AB") + nul + "\\X",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    char buffer[kPathMax] = {};
    path.copy(buffer, kPathMax - 1);
    const char* name = buffer;
    const bool drive = (name[0] >= 'A' && name[0] <= 'Z') ||
                       (name[0] >= 'a' && name[0] <= 'z');
    if (drive && name[1] == ':') name += 2;
    if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
    const std::string expected = std::string(name).substr(0, kFileNameMax - 1);
    // What follows the path, backslashes and a NUL too, is not its.
    const std::string afters[] = {" (1278)", "",
                                  " (1278) \\A\\B" + nul + "CDEFGHIJKL\\"};
    for (const std::string& after : afters) {
      SCOPED_TRACE(after);
      const std::string line = std::string("ZSend-1: ") + path + after;
      const ScannedLine scanned =
          ScanLineAs(line, "ZSend-%d: %s (%ld)", LineShape::kBatchStart);
      EXPECT_EQ(scanned.count, after.empty() ? 2 : 3);
      EXPECT_STREQ(scanned.text, expected.c_str());
    }
  }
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
