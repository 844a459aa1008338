// Tests of the line filter: over generated lines its answer must equal a
// plain substring search for the built-in templates, for generated text sets
// and for the templates of generated language files.
#include "scan/line_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/simd_bytes.h"
#include "scan/block_pieces.h"
#include "settings/run_settings.h"
#include "templates/language_file.h"
#include "templates/template_table.h"
#include "tests/lng_builder.h"
#include "tests/test_util.h"

namespace {

std::vector<std::string> SearchedTexts() {
  std::vector<std::string> texts;
  for (TemplateSlot slot : kFilterSlots) texts.push_back(TemplateText(slot));
  return texts;
}

bool AnyContained(const std::string& line, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The bits FindLineTexts must give: one for each text the line holds.
FoundTexts ExpectedFound(const std::string& line,
                         const std::vector<std::string>& texts) {
  FoundTexts found = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (line.find(texts[i]) != std::string::npos) found |= FoundTexts{1} << i;
  }
  return found;
}

struct LineMaker {
  std::mt19937 random{20240611};
  size_t Below(size_t n) { return random() % n; }

  // A line of pieces: whole texts, texts cut short at either end or with
  // one byte changed, and runs of bytes from the texts and from anywhere.
  std::string Make(const std::vector<std::string>& texts) {
    std::string line;
    size_t pieces = Below(5);
    for (size_t p = 0; p < pieces; ++p) {
      const std::string& text = texts[Below(texts.size())];
      switch (Below(6)) {
        case 0:
          line += text;
          break;
        case 1:
          if (!text.empty()) line += text.substr(0, Below(text.size()));
          break;
        case 2:
          if (!text.empty()) line += text.substr(1 + Below(text.size()));
          break;
        case 3:
          if (!text.empty()) {
            std::string changed = text;
            changed[Below(changed.size())] ^= static_cast<char>(1 + Below(255));
            line += changed;
          }
          break;
        case 4:
          for (size_t i = Below(8); i > 0 && !text.empty(); --i)
            line += text[Below(text.size())];
          break;
        default:
          for (size_t i = Below(12); i > 0; --i)
            line += static_cast<char>(Below(256));
          break;
      }
    }
    if (Below(2) == 0) line += '\n';
    return line;
  }
};

// The lines as one block: the filter's answers from the marks of their
// starts, at every level the processor has, are those of substring search
// on each piece of the block, from a column of 0 to 10 (a timed line's
// text starts at 10).
void ExpectBlockAgreement(const std::vector<std::string>& lines,
                          const std::vector<std::string>& texts) {
  const PlatStartTables* tables = LineFilterStartTables();
  if (tables == nullptr) return;  // no block-wide form: FindLineTexts answers
  std::string joined;
  for (const std::string& line : lines) {
    joined += line;
    if (line.empty() || line.back() != '\n') joined += "\r\n";
  }
  const PlatSimdLevel kLevels[] = {PlatSimdLevel::kPortable, PlatSimdLevel::kSse2,
                                   PlatSimdLevel::kSsse3, PlatSimdLevel::kAvx2};
  for (PlatSimdLevel level : kLevels) {
    if (!PlatSimdSupported(level)) continue;
    SCOPED_TRACE(static_cast<int>(level));
    std::string block = joined;
    size_t words = PlatMarkWords(block.size());
    std::vector<uint64_t> lineEnds(words), nuls(words), starts(words);
    PlatMarkBlockAt(level, block.data(), block.size(), tables,
                    {lineEnds.data(), nuls.data(), starts.data()});
    size_t index = 0;
    MarkedTextsInOrder inOrder(starts.data(), block.size());
    WalkBlockPieces(block.data(), block.size(), lineEnds.data(), nuls.data(),
                    [&](std::string_view piece, size_t offset) {
      size_t column = std::min(index++ % 11, piece.size());
      std::string text(piece.substr(column));
      FoundTexts expected = ExpectedFound(text, texts);
      ASSERT_EQ(FindMarkedTexts(piece.substr(column), offset + column,
                                starts.data()),
                expected)
          << "text: " << text;
      // The same taken in order, as the analysis of a block takes them.
      ASSERT_EQ(inOrder.Find(piece.substr(column), offset + column), expected)
          << "text: " << text;
    });
  }
}

// Compares the filter with substring search over many generated lines.
void ExpectAgreement(const std::vector<std::string>& texts, int lines,
                     LineMaker* maker) {
  int matching = 0;
  std::vector<std::string> made;
  for (int i = 0; i < lines; ++i) {
    std::string line = maker->Make(texts);
    made.push_back(line);
    bool expected = AnyContained(line, texts);
    matching += expected;
    ASSERT_EQ((FindLineTexts(line) != 0), expected) << "line: " << line;
    ASSERT_EQ(FindLineTexts(line), ExpectedFound(line, texts))
        << "line: " << line;
  }
  // Both answers must occur often enough for the comparison to mean much,
  // unless an empty text makes every line match.
  if (!AnyContained("", texts)) {
    EXPECT_LT(matching, lines);
  }
  EXPECT_GT(matching, 0);
  ExpectBlockAgreement(made, texts);
}

TEST(LineFilter, BuiltInTemplatesFindTheLinesTheDispatcherLooksFor) {
  ResetTemplateTable();
  BuildLineFilter();
  struct Case {
    const char* text;
    bool mayMatter;
  } const kCases[] = {
      {"Address:  2:5020/52\n", true},
      {"Address: 2:5020/52\n", false},   // one blank only
      {"", false},
      {"RING\n", false},                 // shorter than any text
      {"Sent:", false},                  // a prefix cut short
      {"xx (%) Traffic: 1/2", true},     // not at the start
      {"(!) Session aborted from keyboard\n", true},
      {"(!) Session aborte", false},
      {"Receiving completed, average CPS:", false},
      {"Sending completed, average CPS: 12", true},
      {"ZSend", false},
      {"ZRecv-1: X (1)", true},
      {"Session password OK\n", false},
      {"Recv: ", true},                  // exactly the text
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ((FindLineTexts(c.text) != 0), c.mayMatter);
  }
  LineMaker maker;
  ExpectAgreement(SearchedTexts(), 50000, &maker);
}

TEST(LineFilter, LetsEveryLineThroughUntilBuiltOrWithAnEmptyText) {
  ResetLineFilter();
  EXPECT_TRUE((FindLineTexts("") != 0));
  EXPECT_TRUE((FindLineTexts("RING\n") != 0));
  const std::string_view texts[] = {"Address:  ", ""};
  BuildLineFilterFrom(texts, 2);
  EXPECT_TRUE((FindLineTexts("") != 0));
  EXPECT_TRUE((FindLineTexts("RING\n") != 0));
  // The empty text is in every line, the other where it stands.
  EXPECT_EQ(FindLineTexts("RING\n"), 2u);
  EXPECT_EQ(FindLineTexts("Address:  2:5020/52"), 3u);
  ResetLineFilter();
  EXPECT_EQ(FindLineTexts("RING\n"), ~FoundTexts{0});
}

TEST(LineFilter, FindsTextsThatHoldOthersOnlyWhereTheyStand) {
  // Equal texts, a text inside another, and one inside that: each bit is
  // set by its own text only.
  const std::string_view texts[] = {"(!) Session aborted from keyboard",
                                    "(!) Session aborted", "Sent: ",
                                    "(!) Session aborted", "Session"};
  BuildLineFilterFrom(texts, std::size(texts));
  struct Case {
    const char* line;
    FoundTexts found;
  } const kCases[] = {
      {"(!) Session aborted from keyboard\n", 0x1B},
      {"(!) Session aborted\n", 0x1A},
      {"Session password OK; Sent: x", 0x14},
      {"(!) Session aborted from keyboar", 0x1A},
      {"Sessio Sent:", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FindLineTexts(c.line), c.found);
  }
  ResetLineFilter();
}

TEST(LineFilter, MarksOfBytesInsideATextFindItOnlyWhereItIsWhole) {
  // The start bytes of the longer texts stand late in them ("PS:"), and
  // other lines hold them too: a text cut at the front, one that begins
  // before the column of the text, and the bytes alone.
  const std::vector<std::string> texts = {
      "Sent: ", "Receiving completed, average CPS: ",
      "Sending completed, average CPS: "};
  std::vector<std::string_view> views(texts.begin(), texts.end());
  BuildLineFilterFrom(views.data(), views.size());
  const char* const kLines[] = {
      "Recv: X (1), CPS: 12",
      "eceiving completed, average CPS: 1",
      "Receiving completed, average CPS: 1",
      "0123456789Sending completed, average CPS: 3",
      "Sending completed, average CPS:",
      "Event: Sent: 1",
      "Sent:",
  };
  // Each line at every column from 0 to 10.
  std::vector<std::string> lines;
  for (const char* line : kLines) lines.insert(lines.end(), 11, line);
  ASSERT_NE(LineFilterStartTables(), nullptr);
  ExpectBlockAgreement(lines, texts);
  ResetLineFilter();
}

TEST(LineFilter, GeneratedTextSetsAgreeWithSubstringSearch) {
  LineMaker maker;
  // Small alphabets make texts that overlap and repeat; the wide one
  // reaches every byte and collisions of the shift table.
  const std::string kAlphabets[] = {"ab", "ab \n%", "\xC4\x81 :(+)", ""};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const std::string& alphabet = kAlphabets[round % std::size(kAlphabets)];
    std::vector<std::string> texts(1 + maker.Below(13));
    for (std::string& text : texts) {
      size_t length = maker.Below(10) == 0 ? kTemplateTextMax - 1
                                           : maker.Below(round % 7 == 0 ? 3 : 12);
      if (maker.Below(40) == 0) length = 0;
      for (size_t i = 0; i < length; ++i) {
        text += alphabet.empty() ? static_cast<char>(1 + maker.Below(255))
                                 : alphabet[maker.Below(alphabet.size())];
      }
    }
    std::vector<std::string_view> views(texts.begin(), texts.end());
    BuildLineFilterFrom(views.data(), views.size());
    ExpectAgreement(texts, 300, &maker);
  }
  ResetLineFilter();
}

TEST(LineFilter, TemplatesOfGeneratedLanguageFilesAgreeWithSubstringSearch) {
  ScopedTempDir dir;
  LineMaker maker;
  const uint16_t kNumbers[] = {1085, 1123, 1124, 1125, 1126, 1132, 1133,
                               1134, 1135, 1157, 1158, 1159, 2029};
  // Pieces of mailer texts: words, placeholders (a text that begins with
  // one gives an empty prefix), the traffic marker and 8-bit letters.
  const char* const kPieces[] = {"Sent", "Empfangen", ": ", " ", "%1", "%2",
                                 "%3", "(%)", "CPS", "\x81", "-", ", ",
                                 "Adresse", "(", ")", "/"};
  std::string console;
  PlatConsoleCapture(&console);
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    std::vector<LngMessage> messages;
    for (uint16_t number : kNumbers) {
      if (maker.Below(10) == 0) continue;  // the slot keeps its built-in text
      std::string text;
      for (size_t i = maker.Below(7); i > 0; --i)
        text += kPieces[maker.Below(std::size(kPieces))];
      messages.push_back({number, text});
    }
    WriteFile("t.lng", BuildLngFile(messages));
    ResetTemplateTable();
    ResetRunSettings();
    Settings.languagePath = "t.lng";
    ASSERT_TRUE(LoadLanguageFile());
    BuildLineFilter();
    ExpectAgreement(SearchedTexts(), 300, &maker);
  }
  PlatConsoleCapture(nullptr);
  ResetTemplateTable();
  ResetRunSettings();
  ResetLineFilter();
}

}  // namespace
