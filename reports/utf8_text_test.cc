// Tests of the code-page table and of the JSON and CSV forms of log bytes.
#include "reports/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The code-page table is one global that PrepareCodePage replaces, so it is dropped after each
// test; the next use makes that of 437 again, whatever ran before.
struct Utf8TextTest : testing::Test {
  void TearDown() override { ResetCodePage(); }
};

TEST_F(Utf8TextTest, CodePagesDecodeTheirCharacters) {
  struct Case {
    int codePage;
    std::string bytes;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {437, "A\x80\x94\xE1\xC4\xFE", "A\xC3\x87\xC3\xB6\xC3\x9F\xE2\x94\x80\xE2\x96\xA0"},  // AÇöß─■
      {850, "\x80\x9B\xD5", "\xC3\x87\xC3\xB8\xC4\xB1"},                  // Çøı
      {866, "\x80\x8F\xA0\xEF\xF0", "\xD0\x90\xD0\x9F\xD0\xB0\xD1\x8F\xD0\x81"},  // АПаяЁ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ASSERT_TRUE(PrepareCodePage(c.codePage));
    std::string out;
    AppendUtf8(&out, c.bytes);
    EXPECT_EQ(out, c.utf8);
    // PutUtf8 copies three bytes for each input byte, whatever the character's size, so the
    // longest case, six bytes, needs 18 here though its text takes 13.
    char buffer[64];
    char* end = PutUtf8(buffer, c.bytes);
    EXPECT_EQ(std::string(buffer, end), c.utf8);
  }
}

TEST_F(Utf8TextTest, UnknownCodePageKeepsTheTable) {
  ASSERT_TRUE(PrepareCodePage(866));
  // The new table is made in a local and copied over the global only on success, so a failure
  // leaves 866 in use.
  EXPECT_FALSE(PrepareCodePage(12345));
  std::string out;
  AppendUtf8(&out, "\x80");
  EXPECT_EQ(out, "\xD0\x90");  // still 866's А
}

// No code page is prepared here, so the first conversion makes the table of 437, where 0x80 is Ç.
TEST_F(Utf8TextTest, JsonStringsEscapeWhatJsonMust) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1:234/56", "\"1:234/56\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("\x01\t\x1F\x7F", 4), "\"\\u0001\\u0009\\u001f\\u007f\""},
      {"\x80", "\"\xC3\x87\""},  // decoded, not escaped
      {"", "\"\""},
  };
  for (const auto& [bytes, json] : cases) {
    SCOPED_TRACE(json);
    std::string out;
    AppendJsonString(&out, bytes);
    EXPECT_EQ(out, json);
  }
}

TEST_F(Utf8TextTest, CsvFieldsQuoteOnlyWhenTheyMust) {
  // A byte above 0x7F rules out the plain copy but not the unquoted form: the last case is decoded
  // without quotes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"FILE.ZIP", "FILE.ZIP"},
      {"", ""},
      {"A,B", "\"A,B\""},
      {"\"Q\".REQ", "\"\"\"Q\"\".REQ\""},
      {"a\rb\nc", "\"a\rb\nc\""},
      {"\x80,", "\"\xC3\x87,\""},
      {"\x94\xE1", "\xC3\xB6\xC3\x9F"},
  };
  for (const auto& [bytes, field] : cases) {
    SCOPED_TRACE(field);
    // Room for 16 bytes is 2 * 3 * 16 + 2 = 98; the assertion stops a longer case before it is
    // written.
    char buffer[CsvFieldRoom(16)];
    ASSERT_LE(bytes.size(), 16u);
    char* end = PutCsvField(buffer, bytes);
    EXPECT_EQ(std::string(buffer, end), field);
  }
}

}  // namespace
