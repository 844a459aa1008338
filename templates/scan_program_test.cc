// Tests of the compiled template programs: each gives exactly what the
// scanner that reads the format every time gives, over the scanner's own
// cases, for fields of every kind and capacity, and over generated
// templates and lines.
#include "templates/scan_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "templates/template_scan.h"
#include "templates/template_scan_cases.h"

namespace {

constexpr size_t kFieldsMax = 4;
constexpr size_t kBufferMax = 80;

struct FieldShape {
  ScanKind kind;
  size_t capacity;  // kText
};

// The outputs of one scan, every one preset so that an output left alone
// shows, and whether a view points where the other scan's does.
struct Outputs {
  char texts[kFieldsMax][kBufferMax];
  std::string strings[kFieldsMax];
  std::string_view views[kFieldsMax];
  int32_t ints[kFieldsMax];
  int64_t longs[kFieldsMax];
  ScanField fields[kFieldsMax];

  explicit Outputs(const std::vector<FieldShape>& shapes) {
    for (size_t i = 0; i < kFieldsMax; ++i) {
      std::memset(texts[i], 'u', kBufferMax);
      strings[i] = "untouched";
      views[i] = "untouched";
      ints[i] = -77;
      longs[i] = -77;
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
      switch (shapes[i].kind) {
        case ScanKind::kText:
          fields[i] = ScanText(texts[i], shapes[i].capacity);
          break;
        case ScanKind::kString:
          fields[i] = ScanString(&strings[i]);
          break;
        case ScanKind::kView:
          fields[i] = ScanView(&views[i]);
          break;
        case ScanKind::kInt:
          fields[i] = ScanInt(&ints[i]);
          break;
        case ScanKind::kLong:
          fields[i] = ScanLong(&longs[i]);
          break;
      }
    }
  }
};

void ExpectSameOutputs(const Outputs& compiled, const Outputs& reference) {
  for (size_t i = 0; i < kFieldsMax; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(compiled.texts[i], reference.texts[i], kBufferMax),
              0);
    EXPECT_EQ(compiled.strings[i], reference.strings[i]);
    EXPECT_EQ(compiled.views[i].data(), reference.views[i].data());
    EXPECT_EQ(compiled.views[i].size(), reference.views[i].size());
    EXPECT_EQ(compiled.ints[i], reference.ints[i]);
    EXPECT_EQ(compiled.longs[i], reference.longs[i]);
  }
}

// The run for fields whose kinds are known where it is called, for the
// kind lists of the log's line scans and a few more; null for other lists.
using TypedRun = int (*)(const ScanProgram&, std::string_view,
                         const ScanField*, size_t);
TypedRun TypedRunFor(const std::vector<FieldShape>& shapes) {
  using K = ScanKind;
  struct Entry {
    std::vector<ScanKind> kinds;
    TypedRun run;
  };
  static const Entry kRuns[] = {
      {{K::kView}, RunScanProgramAs<K::kView>},
      {{K::kInt}, RunScanProgramAs<K::kInt>},
      {{K::kLong, K::kLong, K::kText},
       RunScanProgramAs<K::kLong, K::kLong, K::kText>},
      {{K::kText, K::kLong, K::kInt},
       RunScanProgramAs<K::kText, K::kLong, K::kInt>},
      {{K::kInt, K::kText, K::kLong},
       RunScanProgramAs<K::kInt, K::kText, K::kLong>},
      {{K::kString, K::kInt}, RunScanProgramAs<K::kString, K::kInt>},
      {{K::kText, K::kText, K::kText, K::kText},
       RunScanProgramAs<K::kText, K::kText, K::kText, K::kText>},
      {{K::kInt, K::kInt, K::kInt, K::kInt},
       RunScanProgramAs<K::kInt, K::kInt, K::kInt, K::kInt>},
  };
  for (const Entry& entry : kRuns) {
    if (entry.kinds.size() != shapes.size()) continue;
    bool same = true;
    for (size_t i = 0; i < shapes.size(); ++i) {
      same = same && entry.kinds[i] == shapes[i].kind;
    }
    if (same) return entry.run;
  }
  return nullptr;
}

// Scans input with format both ways and expects the same count and the
// same outputs, views included (they point into the same input); the run
// for known kinds too where there is one for these fields. Each run is
// also made from the end of a few bytes before the input, which the
// program must not match but may load.
void ExpectSameScan(const std::string& format, std::string_view input,
                    const std::vector<FieldShape>& shapes,
                    TypedRun fixed = nullptr) {
  SCOPED_TRACE("format \"" + format + "\" input \"" + std::string(input) +
               "\" fields " + std::to_string(shapes.size()));
  Outputs reference(shapes);
  int expected =
      ScanTemplate(input, format.c_str(), reference.fields, shapes.size());
  const std::string before = "%%  12 Sent: ";
  const std::string after = before + std::string(input);
  // Views are compared by where they point: the runs from after's end of
  // before are checked against a reference over the same bytes.
  Outputs referenceAfter(shapes);
  const std::string_view afterInput = std::string_view(after).substr(before.size());
  EXPECT_EQ(ScanTemplate(afterInput, format.c_str(), referenceAfter.fields,
                         shapes.size()),
            expected);
  // The runs: the one for kinds known when it runs, the one for kinds known
  // where it is called, and the one of a program compiled with the build.
  TypedRun typed = TypedRunFor(shapes);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    if (run >= 2 && run < 4 && typed == nullptr) continue;
    if (run >= 4 && fixed == nullptr) continue;
    const bool fromBefore = run % 2 == 1;
    Outputs compiled(shapes);
    ScanProgram program =
        CompileScanProgram(format.c_str(), compiled.fields, shapes.size());
    std::string_view whole = fromBefore ? std::string_view(after) : input;
    size_t from = fromBefore ? before.size() : 0;
    TypedRun runner = run < 4 ? typed : fixed;
    int count = run < 2 ? RunScanProgram(program, whole, compiled.fields, from)
                        : runner(program, whole, compiled.fields, from);
    EXPECT_EQ(count, expected);
    ExpectSameOutputs(compiled, fromBefore ? referenceAfter : reference);
  }
}

// The field lists a format is tried with: for each text conversion a
// buffer of 80, 4, 1 or 0 bytes, a string, a view or a buffer of 9 (a
// word cut to eight bytes); numbers as int32 and
// int64; and lists that don't fit: every field a number, every field a
// text, one field fewer.
std::vector<std::vector<FieldShape>> FieldListsFor(const std::string& format) {
  std::vector<char> conversions;
  for (size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '%' || at + 1 == format.size()) continue;
    char next = format[++at];
    if (next == 's' || next == 'd') conversions.push_back(next);
    if (next == 'l' && at + 1 < format.size() && format[at + 1] == 'd') {
      conversions.push_back('l');
      ++at;
    }
  }
  if (conversions.size() > kFieldsMax) conversions.resize(kFieldsMax);
  const FieldShape kTexts[] = {{ScanKind::kText, kBufferMax},
                               {ScanKind::kText, 4},
                               {ScanKind::kText, 1},
                               {ScanKind::kText, 0},
                               {ScanKind::kString, 0},
                               {ScanKind::kView, 0},
                               {ScanKind::kText, 9}};
  std::vector<std::vector<FieldShape>> lists;
  for (size_t variant = 0; variant < std::size(kTexts); ++variant) {
    std::vector<FieldShape> list;
    for (char c : conversions) {
      if (c == 's') list.push_back(kTexts[variant]);
      else if (c == 'd') list.push_back({variant % 2 == 0 ? ScanKind::kInt : ScanKind::kLong, 0});
      else list.push_back({variant % 2 == 0 ? ScanKind::kLong : ScanKind::kInt, 0});
    }
    lists.push_back(list);
  }
  lists.push_back(std::vector<FieldShape>(kFieldsMax, {ScanKind::kInt, 0}));
  lists.push_back(
      std::vector<FieldShape>(kFieldsMax, {ScanKind::kText, kBufferMax}));
  if (!lists[0].empty()) {
    lists.push_back(std::vector<FieldShape>(lists[0].begin(), lists[0].end() - 1));
  }
  return lists;
}

void ExpectSameScanForEveryFieldList(const std::string& format,
                                     std::string_view input) {
  for (const std::vector<FieldShape>& list : FieldListsFor(format)) {
    ExpectSameScan(format, input, list);
  }
}

TEST(ScanProgram, GivesTheScannersAnswersOnItsCases) {
  for (const SscanfCase& row : kSscanfCases) {
    ExpectSameScanForEveryFieldList(row.format, row.line);
  }
  // Beyond sscanf: stops, long words and numbers, white space of every
  // kind, literals longer than one step, input that ends in a literal.
  struct Row {
    const char* format;
    std::string line;
  };
  const Row rows[] = {
      {"%d %x", "12 34"},
      {"%d %5s", "12 34"},
      {"%d %", "12 34"},
      {"%d %l", "12 34"},
      {"%d %lx", "12 34"},
      {"%d %ld %s", std::string(200, '9') + " -" + std::string(40, '9') + " e"},
      {"%s %s", "ABCDEFGH 12"},
      {"%s", std::string(300, 'w')},
      {" \t\r\n%s \v\f", "\v\f\r word \t"},
      {"Receiving completed, average CPS: %d",
       "Receiving completed, average CPS:12"},
      {"Receiving completed, average CPS: %d", "Receiving completed, aver"},
      {"abcdefghijklmnopq%d", "abcdefghijklmnopq5"},
      {"abcdefghijklmnopq%d", "abcdefghijklmnopr5"},
      {"abcdefgh", "abcdefg"},
      {"(%%)%%%d", "( %)\t%7"},
  };
  for (const Row& row : rows) {
    ExpectSameScanForEveryFieldList(row.format, row.line);
  }
  // The input is length-delimited: nothing after its end is read.
  const std::string digits = "12345 abcdefgh";
  for (size_t size = 0; size <= digits.size(); ++size) {
    ExpectSameScanForEveryFieldList("%d abcdefgh", std::string_view(digits).substr(0, size));
  }
}

// Numbers of every length from one digit to past eight, after no white
// space, one blank (read in one load with the digits), two, or other
// white space, with or without a sign, followed by a literal, a word or
// the end of the input (where fewer than eight bytes are left, and where
// the whole input is shorter than eight).
TEST(ScanProgram, GivesTheScannersNumbersOfEveryLength) {
  const char* const kBefore[] = {"", " ", "  ", "\t", " \t", "\v", " +", "-",
                                 " -", "+ "};
  const char* const kAfter[] = {"", ")", "), CPS: 12", " x", "5", "\xB9",
                                "/"};
  const char* const kFormats[] = {"%d", "(%ld)", "%ld/%d", "CPS: %d"};
  for (size_t digits = 1; digits <= 10; ++digits) {
    std::string number;
    for (size_t i = 0; i < digits; ++i) {
      number += static_cast<char>('0' + (i * 7 + digits) % 10);
    }
    for (const char* before : kBefore) {
      for (const char* after : kAfter) {
        for (const char* format : kFormats) {
          std::string line;
          if (format[0] == '(') line.append("(");
          if (format[0] == 'C') line.append("CPS:");
          line.append(before).append(number).append(after);
          ExpectSameScanForEveryFieldList(format, line);
        }
      }
    }
    if (testing::Test::HasFailure()) return;
  }
}

// Literals of one to nine bytes after white space in the format, met
// after no white space, one blank (compared in the same load as the
// bytes), two, a tab or a blank and a tab, with the bytes whole or one of
// them changed, and the rest of the input long or short.
TEST(ScanProgram, GivesTheScannersAnswersOnLiteralsAfterWhiteSpace) {
  const std::string kLiteral = "CPS:(ab)x";
  const char* const kSpaces[] = {"", " ", "  ", "\t", " \t", "\r "};
  const char* const kAfter[] = {"", "7", " 12345678 tail"};
  for (size_t length = 1; length <= kLiteral.size(); ++length) {
    const std::string text = kLiteral.substr(0, length);
    const std::string format = "%d " + text + "%d";
    for (const char* space : kSpaces) {
      for (const char* after : kAfter) {
        for (size_t changed = 0; changed <= text.size(); ++changed) {
          std::string line = "12" + std::string(space) + text + after;
          if (changed < text.size()) line[2 + std::strlen(space) + changed] ^= 1;
          ExpectSameScanForEveryFieldList(format, line);
        }
      }
    }
    if (testing::Test::HasFailure()) return;
  }
}

// The literals before a conversion as one text of one to twenty bytes
// (those of up to sixteen compared in one or two loads), of one group or
// several, met as the format wrote them, with a byte changed anywhere,
// with their white space left out or doubled, and cut anywhere (where
// fewer than eight or sixteen bytes are left, and where the whole input is
// shorter than eight).
TEST(ScanProgram, GivesTheScannersAnswersOnTheTextsBeforeAConversion) {
  const std::string kLead = ") CPS:\t(ab)  Verbindung";
  for (size_t length = 1; length <= kLead.size(); ++length) {
    const std::string lead = kLead.substr(0, length);
    const std::string format = "%d" + lead + "%s";
    std::vector<std::string> lines;
    const std::string written = "12" + lead + "w";
    lines.push_back(written);
    for (size_t changed = 2; changed < written.size(); ++changed) {
      lines.push_back(written);
      lines.back()[changed] ^= 1;
    }
    std::string spaceless;
    std::string doubled;
    for (char c : written) {
      if (c == ' ' || c == '\t') {
        doubled += " \t";
      } else {
        spaceless += c;
        doubled += c;
      }
    }
    lines.push_back(spaceless);
    lines.push_back(doubled);
    for (size_t cut = 0; cut < written.size(); ++cut) {
      lines.push_back(written.substr(0, cut));
    }
    for (const std::string& line : lines) {
      ExpectSameScanForEveryFieldList(format, line);
    }
    if (testing::Test::HasFailure()) return;
  }
}

// Templates put together from pieces, and lines that follow them or stray
// from them at random: spaces of any length or none, words, numbers of any
// size and sign, literals changed in one byte, lines cut anywhere.
TEST(ScanProgram, GivesTheScannersAnswersOnGeneratedTemplates) {
  const char* const kPieces[] = {
      "Sent:", " ", "  ", "\t", "%s", "%d", "%ld", "%%", "(", ")", ",",
      "CPS:", "%x", "%l", "\xC4", "on-line", "Receiving completed,", "-"};
  std::mt19937 random(20240601);
  auto pick = [&](size_t n) {
    return static_cast<size_t>(random() % static_cast<uint32_t>(n));
  };
  const char* const kWords[] = {"A", "FILE.ZIP", "C:\\IN\\X.TIC", "0:05:12",
                                "%", "\xDC\xDC", "w\x01x", "ABCDEFGHI",
                                "C:\\BRINDLE\\INBOUND\\0000FFFF.SU1"};
  const char* const kNumbers[] = {"0", "-1", "+7", "2147483648",
                                  "99999999999999999999", "-", "12x"};
  const char* const kSpaces[] = {"", " ", "\t\t", "\r\n", " \v "};
  for (int round = 0; round < 3000; ++round) {
    std::string format;
    std::string line;
    size_t pieces = 1 + pick(7);
    for (size_t i = 0; i < pieces; ++i) {
      std::string piece = kPieces[pick(std::size(kPieces))];
      format += piece;
      if (piece == "%s") line += kWords[pick(std::size(kWords))];
      else if (piece == "%d" || piece == "%ld") line += kNumbers[pick(std::size(kNumbers))];
      else if (piece == "%%") line += "%";
      else if (piece.find_first_not_of(" \t") == std::string::npos) line += kSpaces[pick(std::size(kSpaces))];
      else line += piece;
      if (pick(4) == 0) line += kSpaces[pick(std::size(kSpaces))];
    }
    if (!line.empty() && pick(5) == 0) line[pick(line.size())] ^= 1;
    if (pick(3) == 0) line.resize(pick(line.size() + 1));
    ExpectSameScanForEveryFieldList(format, line);
    if (testing::Test::HasFailure()) return;
  }
}

// Programs compiled with the build: the log's line formats after their
// literal starts, and formats with literals longer than one group, "%%",
// white space of every kind and a stop, each with a run of it for the
// kinds it was compiled for.
template <const auto& kProgram, ScanKind... Kinds>
int RunFixed(const ScanProgram& /*program*/, std::string_view input,
             const ScanField* fields, size_t from) {
  return RunFixedScanProgram<kProgram, Kinds...>(input, fields, from);
}
using K = ScanKind;
using Fixed = FixedScanProgram<8, 4>;
constexpr Fixed FixedOf(const char* format,
                        std::initializer_list<ScanField> fields) {
  return CompileFixedScanProgram<8, 4>(format, fields.begin(), fields.size());
}
constexpr ScanField kNumber{K::kInt, nullptr, 0};
constexpr ScanField kLongNumber{K::kLong, nullptr, 0};
constexpr Fixed kTransfer = FixedOf(
    " %s (%ld), CPS: %d", {{K::kText, nullptr, 16}, kLongNumber, kNumber});
constexpr Fixed kBatch = FixedOf(
    "%d: %s (%ld)", {kNumber, {K::kText, nullptr, 80}, kLongNumber});
constexpr Fixed kDone = FixedOf(" %d", {kNumber});
constexpr Fixed kAddress = FixedOf("  %s", {{K::kView, nullptr, 0}});
constexpr Fixed kTraffic =
    FixedOf("%%) Traffic: %ld/%ld, on-line %s",
            {kLongNumber, kLongNumber, {K::kText, nullptr, 20}});
constexpr Fixed kLong = FixedOf(
    "Receiving completed, average CPS: %d",
    {kNumber});
constexpr Fixed kLead16 =
    FixedOf("%d) ab, cdefg hijk %s", {kNumber, {K::kText, nullptr, 20}});
constexpr Fixed kLead17 =
    FixedOf("%d) ab, cdefg hijkl %s", {kNumber, {K::kText, nullptr, 20}});
constexpr Fixed kMixed = FixedOf(
    " \t(%%)%%%s\v%d abcdefghijk%x", {{K::kString, nullptr, 0}, kNumber});

struct FixedCase {
  const char* format;
  std::vector<FieldShape> shapes;
  TypedRun run;
  bool (*equals)(const ScanProgram& program);
};

std::vector<FixedCase> FixedCases() {
  return {
      {" %s (%ld), CPS: %d",
       {{K::kText, 16}, {K::kLong, 0}, {K::kInt, 0}},
       RunFixed<kTransfer, K::kText, K::kLong, K::kInt>,
       [](const ScanProgram& p) { return kTransfer.Equals(p); }},
      {"%d: %s (%ld)",
       {{K::kInt, 0}, {K::kText, 80}, {K::kLong, 0}},
       RunFixed<kBatch, K::kInt, K::kText, K::kLong>,
       [](const ScanProgram& p) { return kBatch.Equals(p); }},
      {" %d", {{K::kInt, 0}}, RunFixed<kDone, K::kInt>,
       [](const ScanProgram& p) { return kDone.Equals(p); }},
      {"  %s", {{K::kView, 0}}, RunFixed<kAddress, K::kView>,
       [](const ScanProgram& p) { return kAddress.Equals(p); }},
      {"%%) Traffic: %ld/%ld, on-line %s",
       {{K::kLong, 0}, {K::kLong, 0}, {K::kText, 20}},
       RunFixed<kTraffic, K::kLong, K::kLong, K::kText>,
       [](const ScanProgram& p) { return kTraffic.Equals(p); }},
      {"Receiving completed, average CPS: %d", {{K::kInt, 0}},
       RunFixed<kLong, K::kInt>,
       [](const ScanProgram& p) { return kLong.Equals(p); }},
      {"%d) ab, cdefg hijk %s", {{K::kInt, 0}, {K::kText, 20}},
       RunFixed<kLead16, K::kInt, K::kText>,
       [](const ScanProgram& p) { return kLead16.Equals(p); }},
      {"%d) ab, cdefg hijkl %s", {{K::kInt, 0}, {K::kText, 20}},
       RunFixed<kLead17, K::kInt, K::kText>,
       [](const ScanProgram& p) { return kLead17.Equals(p); }},
      {" \t(%%)%%%s\v%d abcdefghijk%x", {{K::kString, 0}, {K::kInt, 0}},
       RunFixed<kMixed, K::kString, K::kInt>,
       [](const ScanProgram& p) { return kMixed.Equals(p); }},
  };
}

// Lines for a format: its conversions filled with words and numbers of
// every sort, its white space with runs of every kind or none, then at
// random a byte changed or the line cut anywhere.
std::vector<std::string> LinesFor(const std::string& format,
                                  std::mt19937* random) {
  auto pick = [&](size_t n) {
    return static_cast<size_t>((*random)() % static_cast<uint32_t>(n));
  };
  const char* const kWords[] = {"A", "FILE.ZIP", "C:\\IN\\X.TIC", "0:05:12",
                                "8DB1B5B6.SU0", "ABCDEFGHIJKLMNOPQRSTU",
                                "%", "w\x01x"};
  const char* const kNumbers[] = {"0", "-1", "+7", "1340887", "2147483648",
                                  "99999999999999999999", "-", "12x"};
  const char* const kSpaces[] = {"", " ", "\t\t", "\r\n", " \v "};
  std::vector<std::string> lines;
  for (int round = 0; round < 300; ++round) {
    std::string line;
    for (size_t at = 0; at < format.size(); ++at) {
      const char c = format[at];
      if (c == '%' && at + 1 < format.size()) {
        const char next = format[++at];
        if (next == 's') line += kWords[pick(std::size(kWords))];
        else if (next == '%') line += "%";
        else if (next == 'd' || next == 'l') {
          if (next == 'l') ++at;
          line += kNumbers[pick(std::size(kNumbers))];
        }
      } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
        line += kSpaces[pick(std::size(kSpaces))];
      } else {
        line += c;
      }
    }
    if (!line.empty() && pick(4) == 0) line[pick(line.size())] ^= 1;
    if (pick(3) == 0) line.resize(pick(line.size() + 1));
    lines.push_back(line);
  }
  return lines;
}

TEST(ScanProgram, CompiledWithTheBuildGivesTheScannersAnswers) {
  std::mt19937 random(20261225);
  for (const FixedCase& c : FixedCases()) {
    SCOPED_TRACE(c.format);
    Outputs fields(c.shapes);
    EXPECT_TRUE(c.equals(
        CompileScanProgram(c.format, fields.fields, c.shapes.size())));
    std::vector<std::string> lines = LinesFor(c.format, &random);
    for (const SscanfCase& row : kSscanfCases) lines.push_back(row.line);
    for (const std::string& line : lines) {
      ExpectSameScan(c.format, line, c.shapes, c.run);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// The program compiled with the build is the one compiled when the program
// runs, and it tells one that differs from it.
TEST(ScanProgram, CompiledWithTheBuildIsTheProgramCompiledLater) {
  const FixedCase transfer = FixedCases()[0];
  Outputs fields(transfer.shapes);
  const struct {
    const char* format;
    size_t capacity;
    bool same;
  } rows[] = {
      {" %s (%ld), CPS: %d", 16, true},
      {"%s (%ld), CPS: %d", 16, true},    // white space before a conversion
      {" %s (%ld), CPS: %d  ", 16, true},  // what follows the last one
      {" %s (%ld), CPS: %d)", 16, true},
      {" %s (%ld), CPS: %d", 15, false},
      {" %s (%ld),  CPS: %d", 16, true},
      {" %s (%ld),CPS: %d", 16, false},
      {" %s (%ld), CPS %d", 16, false},
      {" %s [%ld], CPS: %d", 16, false},
      {" %s (%ld), CPS: %x", 16, false},
      {" %s (%ld)", 16, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    fields.fields[0].capacity = row.capacity;
    EXPECT_EQ(transfer.equals(CompileScanProgram(row.format, fields.fields,
                                                 transfer.shapes.size())),
              row.same);
  }
}

}  // namespace
