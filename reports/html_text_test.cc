/*
 * Compares the text pieces with exact expected strings: log bytes and command-line names after
 * decoding and escaping, then numbers, sizes and clocks appended to one string. Two further tests
 * cover the charts' axis: first the step chosen for a largest value, then a whole column chart at
 * the 64-bit limit, whose markup is searched for its top label.
 */
#include "reports/html_text.h"

#include <gtest/gtest.h>

#include "reports/html_charts.h"
#include "reports/utf8_text.h"

namespace {

TEST(HtmlText, LogBytesAndNamesBecomeEscapedUtf8) {
  // The logText column holds for code page 437 only, and the code page is state kept between
  // calls, so it is set before the first row.
  ResetCodePage();
  struct Case {
    const char* bytes;
    const char* logText;  // AppendText: code page 437
    const char* name;     // AppendName: UTF-8 kept
  } const kCases[] = {
      {"2:5020/52", "2:5020/52", "2:5020/52"},
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;", "&lt;b&gt;&amp;&quot;&#39;"},
      {"M\x81ller", "M\u00fcller", "M\u00fcller"},  // not UTF-8: 437 both
      {"M\xc3\xbcller", "M\u251c\u255dller", "M\u00fcller"},
      {"\x84\x94\xe1", "\u00e4\u00f6\u00df", "\u00e4\u00f6\u00df"},
      {"\xed\xa0\x80", "\u03c6\u00e1\u00c7", "\u03c6\u00e1\u00c7"},  // a surrogate
      {"a\tb\x7f", "a\ufffdb\ufffd", "a\ufffdb\ufffd"},  // control characters
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes);
    std::string text;
    AppendText(&text, c.bytes);
    EXPECT_EQ(text, c.logText);
    std::string name;
    AppendName(&name, c.bytes);
    EXPECT_EQ(name, c.name);
  }
}

TEST(HtmlText, NumbersSizesAndClocks) {
  std::string out;
  AppendGrouped(&out, 1827405);
  out += '|';
  AppendGrouped(&out, -999);
  out += '|';
  AppendGrouped(&out, 1000);
  out += '|';
  // 2108934 / 1048576 is 2.011, hence 2.01M.
  AppendSize(&out, 2108934);
  out += '|';
  AppendClock(&out, 47 * 3600 + 118);
  EXPECT_EQ(out, "1\u202f827\u202f405|-999|1\u202f000|2.01M|47:01:58");
}

// The rows expect the smallest allowed step whose fourfold reaches the largest value, and 1 when
// that value is 0. Counts step by 1, 2 or 5 times a power of ten, so 21 is past 4 x 5 and gets 10;
// bytes step by powers of two.
TEST(HtmlCharts, AxisStepLetsFourStepsReachTheLargestValue) {
  struct Case {
    int64_t largest;
    bool bytes;
    int64_t step;
  } const kCases[] = {
      {0, false, 1},
      {1, false, 1},
      {4, false, 1},
      {5, false, 2},
      {21, false, 10},
      {100, false, 50},
      {0, true, 1},
      {4, true, 1},
      {5, true, 2},
      {1992000, true, 524288},  // 512K, 1.00M, 1.50M, 2.00M
      {INT64_MAX, true, int64_t{1} << 61},
      {INT64_MAX, false, 5000000000000000000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.largest);
    int64_t step = AxisStep(c.largest, c.bytes);
    EXPECT_EQ(step, c.step);
  }
}

}  // namespace

namespace {

TEST(HtmlCharts, AxisOfSumsNearThe64BitLimit) {
  // Four steps of 2^61 pass the signed range: the axis is worked out in
  // unsigned values and doubles.
  ColumnChart chart{.title = "t",
                    .width = 600,
                    .height = 200,
                    .bytes = true,
                    .labels = {"a"},
                    .up = {{"#000", {INT64_MAX}}},
                    .down = {{"#000", {INT64_MAX}}}};
  std::string out;
  AppendColumnChart(&out, chart);
  // Four steps of 2^61 are 2^63 bytes, which is 2^43 M: the axis's outermost label.
  EXPECT_NE(out.find(">8796093022208M</text>"), std::string::npos) << out;
  EXPECT_EQ(out.find("nan"), std::string::npos);
  EXPECT_EQ(out.find("inf"), std::string::npos);
}

}  // namespace
