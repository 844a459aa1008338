// Tests of the block reader: the pieces of a log read in blocks are exactly
// those of the line reader, whatever falls on a block's edge.
#include "scan/log_blocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/log_input.h"
#include "platform/platform.h"
#include "platform/simd_bytes.h"
#include "scan/block_pieces.h"
#include "scan/line_filter.h"
#include "templates/template_table.h"
#include "tests/test_util.h"

namespace {

constexpr PlatSimdLevel kLevels[] = {
    PlatSimdLevel::kPortable, PlatSimdLevel::kSse2, PlatSimdLevel::kSsse3,
    PlatSimdLevel::kAvx2};

// A piece of a block and where it starts.
using Piece = std::pair<std::string, size_t>;

// The pieces of bytes as a block, one piece at a time (NextBlockLine).
std::vector<Piece> PiecesOneByOne(std::string bytes) {
  LogBlock block;
  block.size = bytes.size();
  std::memcpy(block.data.get(), bytes.data(), bytes.size());
  BlockLines lines = StartBlockLines(&block);
  std::string_view line;
  size_t offset = 0;
  std::vector<Piece> pieces;
  while (NextBlockLine(&lines, &line, &offset)) {
    pieces.emplace_back(std::string(line), offset);
  }
  return pieces;
}

// The same from the block-wide marks of a level.
std::vector<Piece> PiecesFromMarks(std::string bytes, PlatSimdLevel level) {
  std::vector<uint64_t> lineEnds(PlatMarkWords(bytes.size()));
  std::vector<uint64_t> nuls(PlatMarkWords(bytes.size()));
  PlatMarkBlockAt(level, bytes.data(), bytes.size(), nullptr,
                  {lineEnds.data(), nuls.data(), nullptr});
  std::vector<Piece> pieces;
  WalkBlockPieces(bytes.data(), bytes.size(), lineEnds.data(), nuls.data(),
                  [&](std::string_view line, size_t offset) {
                    pieces.emplace_back(std::string(line), offset);
                  });
  return pieces;
}

// Every level the processor has gives the pieces of NextBlockLine.
void ExpectSamePiecesAtEveryLevel(const std::string& bytes) {
  std::vector<Piece> expected = PiecesOneByOne(bytes);
  for (PlatSimdLevel level : kLevels) {
    if (!PlatSimdSupported(level)) continue;
    SCOPED_TRACE(static_cast<int>(level));
    EXPECT_TRUE(PiecesFromMarks(bytes, level) == expected);
  }
}

// Every piece of the file, cut at its first NUL, as the line reader gives.
std::vector<std::string> PiecesByLineReader(const char* path) {
  std::vector<std::string> pieces;
  PlatFile* file = PlatOpenTextRead(path);
  std::string_view piece;
  std::string_view text;
  while (file != nullptr && PlatReadLineText(file, &piece, &text)) {
    pieces.emplace_back(text);
  }
  PlatClose(file);
  return pieces;
}

// The same through blocks, with the line count of each block's analysis.
std::vector<std::string> PiecesByBlocks(const char* path, uint64_t* counted) {
  std::vector<std::string> pieces;
  LogInput* input = StartLogInput(PlatOpenTextRead(path));
  LogBlockReader reader;
  reader.inputs = &input;
  reader.inputCount = 1;
  LogBlock block;
  *counted = 0;
  while (ReadLogBlock(&reader, &block)) {
    LogBlock copy;  // the analysis cuts a block of its own
    copy.size = block.size;
    std::memcpy(copy.data.get(), block.data.get(), block.size);
    AnalyseLogBlock(&copy);
    *counted += copy.lineCount;
    std::string bytes(block.data.get(), block.size);
    ExpectSamePiecesAtEveryLevel(bytes);
    for (const Piece& piece : PiecesOneByOne(bytes)) {
      pieces.push_back(piece.first);
    }
  }
  CloseLogInput(input);
  return pieces;
}

// The analysis of bytes as a block by the walk of the common lines
// (common) and by the walk of every piece (every).
void AnalyseBothWays(const std::string& bytes, LogBlock* common,
                     LogBlock* every) {
  for (LogBlock* block : {common, every}) {
    std::memcpy(block->data.get(), bytes.data(), bytes.size());
    block->size = bytes.size();
  }
  AnalyseLogBlock(common, false);
  AnalyseLogBlock(every, true);
}

// n bytes of text ending in the line end given.
std::string Line(size_t n, const std::string& end) {
  return std::string(n, 'x') + end;
}

TEST(LogBlocks, GiveThePiecesOfTheLineReader) {
  const size_t block = kLogBlockSize;
  const size_t piece = kLinePieceMax;
  // Short lines up to just before the first block's end, so that the next
  // line's end falls on it.
  auto upTo = [](size_t end) {
    std::string text;
    while (text.size() + 40 < end) text += Line(38, "\r\n");
    return text + Line(end - text.size(), "");
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"no line end at all", "12:00:00  x"},
      {"CR LF split by the block's end", upTo(block - 1) + "\r\n" + "y\r\n"},
      {"CR at the end of a block, LF next", upTo(block - 2) + "\r\r\nz\n"},
      {"lone CR on the block's end", upTo(block - 1) + "\r" + "y\n"},
      {"a line longer than a block", Line(3 * block + 17, "\r\n") + "a\r\n"},
      {"long line of whole pieces, CR LF after",
       Line(40 * piece, "\r\n") + "b\r\n"},
      {"long line of whole pieces less one, CR LF",
       Line(40 * piece - 1, "\r\n") + "b\n"},
      {"long line, LF right after a piece", Line(33 * piece, "\n") + "c"},
      {"piece of 4080 then CR LF", Line(piece, "\r\n") + Line(piece - 1, "\r\n")},
      {"long line without end", Line(2 * block + 5, "")},
      {"Ctrl-Z in the second block",
       upTo(block + 100) + "\x1A" + "never\r\n"},
      {"Ctrl-Z right at the block's end", upTo(block) + "\x1A" + "never"},
      {"NULs near the block's end",
       upTo(block - 3) + std::string("a\0b\r\n", 5) + std::string(5, '\0') +
           "\r\nend\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("log", c.bytes);
    std::vector<std::string> expected = PiecesByLineReader("log");
    uint64_t counted = 0;
    std::vector<std::string> pieces = PiecesByBlocks("log", &counted);
    EXPECT_EQ(pieces.size(), expected.size());
    EXPECT_TRUE(pieces == expected);
    EXPECT_EQ(counted, expected.size());
  }
}

// The block-wide walk gives the pieces of the one-by-one cut on blocks of
// line ends, CRs and NULs in every arrangement, and long runs without a
// line end on and around the piece's length.
TEST(LogBlocks, MarksGiveThePiecesOfTheOneByOneCut) {
  uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 33;
  };
  const char kBytes[] = {'a', '\r', '\n', '\0', ' '};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    size_t size = next() % (round < 100 ? 300 : kLogBlockSize);
    while (bytes.size() < size) {
      if (next() % 50 == 0) {  // a run near a piece's length
        bytes += std::string(kLinePieceMax - 2 + next() % 5, 'x');
      } else {
        bytes += kBytes[next() % sizeof kBytes];
      }
    }
    bytes.resize(size);
    ExpectSamePiecesAtEveryLevel(bytes);
  }
}

// Each block ends after its last line end; a block without one ends after
// whole pieces, so no block cuts a piece in two.
TEST(LogBlocks, EndAfterALineEndOrWholePieces) {
  ScopedTempDir dir;
  WriteFile("log", Line(100, "\n") + Line(2 * kLogBlockSize, "\n"));
  LogInput* input = StartLogInput(PlatOpenTextRead("log"));
  LogBlockReader reader;
  reader.inputs = &input;
  reader.inputCount = 1;
  LogBlock block;
  std::vector<size_t> sizes;
  while (ReadLogBlock(&reader, &block)) sizes.push_back(block.size);
  CloseLogInput(input);
  const size_t whole = (kLogBlockSize - 1) / kLinePieceMax * kLinePieceMax;
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], 101u);
  EXPECT_EQ(sizes[1], whole);
  EXPECT_TRUE(block.finished);
}

// A timed line too short to have a text (its text is empty and lies
// nowhere in the block) holds no searched text, and the lines after it
// keep theirs: a timed line cut at a NUL, a short one, then texts.
TEST(LogBlocks, ShortTimedLinesLeaveTheTextsOfTheLinesAfterThem) {
  ResetTemplateTable();
  BuildLineFilter();
  const std::string bytes = std::string("22:00:00 \0\0\0\r\n", 14) +
                            "22:00:01\r\n"
                            "22:00:02  Address:  2:50/1\r\n"
                            "22:00:03  (+) Session completed\r\n";
  LogBlock block;
  std::memcpy(block.data.get(), bytes.data(), bytes.size());
  block.size = bytes.size();
  AnalyseLogBlock(&block);
  std::vector<FoundTexts> found;
  for (const LineEvent& event : block.events) found.push_back(event.found);
  // The events: the first timed line, then the two lines with texts.
  const std::vector<FoundTexts> expected = {0, FoundBit(PfxAddress),
                                            FoundBit(TplSessionOk)};
  EXPECT_EQ(found, expected);
  ResetLineFilter();
}

// The last timed line of a block, whatever lines follow it: none, untimed
// lines short and long, runs of them, a date line, a line longer than a
// piece, a timed line without a line end, and timed lines between untimed
// ones; the walk of the common lines finds it as the walk of every piece.
TEST(LogBlocks, TheLastTimedLineWhateverFollowsIt) {
  ResetTemplateTable();
  BuildLineFilter();
  const std::string date = std::string(10, '\xC4') + "  6 Aug 2000, started\r\n";
  const std::string tails[] = {
      "",
      "x\r\n",
      "xxxxxxxxxxxxxxxx\n",
      "\r\n\r\nxxxxxxxxxxxxxxxxx\r\n",
      "09:59\r\n",
      date,
      std::string(5000, 'x') + "\r\n",
      "10:00:02  b",
      "10:00:02  b\r\nxxxxxxxxxxxx\r\n10:00:03  c\nxxxxxxxxxxxxx\r\nyyyyyyyyyyyy\r\n",
  };
  for (const std::string& tail : tails) {
    SCOPED_TRACE(tail.substr(0, 40));
    const std::string bytes = "10:00:00  a\r\n10:00:00  a\n" +
                              std::string("10:00:01  Address:  2:5020/1\r\n") +
                              tail;
    LogBlock common;
    LogBlock every;
    AnalyseBothWays(bytes, &common, &every);
    EXPECT_EQ(common.lastTimedOffset, every.lastTimedOffset);
    EXPECT_EQ(common.lastTimedSize, every.lastTimedSize);
    EXPECT_EQ(common.timedLineCount, every.timedLineCount);
  }
  ResetLineFilter();
}

// A date line between two timed lines keeps the lower stamp after it from
// moving the date; without one the lower stamp moves it. The block tells
// whether a date line follows its last timed line, also when it has none.
TEST(LogBlocks, DateLinesAndTheStampsAroundThem) {
  ResetTemplateTable();
  BuildLineFilter();
  const std::string date = std::string(10, '\xC4') + "  6 Aug 2000, started\r\n";
  auto analyse = [](const std::string& bytes) {
    auto block = std::make_unique<LogBlock>();
    std::memcpy(block->data.get(), bytes.data(), bytes.size());
    block->size = bytes.size();
    AnalyseLogBlock(block.get());
    return block;
  };
  const std::string lines = "10:00:00  a\r\n" + date + "09:00:00  b\r\n" +
                            "08:00:00  c\r\n" + date;
  auto block = analyse(lines);
  std::vector<uint8_t> flags;
  for (const LineEvent& event : block->events) flags.push_back(event.flags);
  const std::vector<uint8_t> expected = {kEventFirstTimed, kEventDate,
                                         kEventDateMoves, kEventDate};
  EXPECT_EQ(flags, expected);
  EXPECT_EQ(block->timedLineCount, 3u);
  EXPECT_EQ(block->dateLineCount, 2u);
  EXPECT_TRUE(block->hasTimedLine);
  EXPECT_TRUE(block->dateAfterLastTimed);
  EXPECT_EQ(std::string_view(block->data.get() + block->lastTimedOffset,
                             block->lastTimedSize),
            "08:00:00  c\n");
  EXPECT_FALSE(analyse(date + "07:00:00  d\r\n")->dateAfterLastTimed);
  auto datesOnly = analyse(date);
  EXPECT_TRUE(datesOnly->dateAfterLastTimed);
  EXPECT_FALSE(datesOnly->hasTimedLine);
  ResetLineFilter();
}

// A block as full as it can be of events: the shortest timed lines, each
// with a lower stamp than the one before, so that each moves the date and
// has an event in either walk.
TEST(LogBlocks, AFullBlockOfTheShortestTimedLinesGivesAnEventToEach) {
  ResetTemplateTable();
  BuildLineFilter();
  std::string bytes;
  for (int stamp = 9999; bytes.size() + 7 <= kLogBlockSize; --stamp) {
    char line[16];
    std::snprintf(line, sizeof line, "%02d:%02d:\n", stamp / 100, stamp % 100);
    bytes += line;
  }
  const size_t lines = bytes.size() / 7;
  for (bool everyTimedLine : {false, true}) {
    SCOPED_TRACE(everyTimedLine);
    auto block = std::make_unique<LogBlock>();
    std::memcpy(block->data.get(), bytes.data(), bytes.size());
    block->size = bytes.size();
    AnalyseLogBlock(block.get(), everyTimedLine);
    ASSERT_EQ(block->events.size(), lines);
    EXPECT_LE(block->events.size(), kLogBlockEventsMax);
    EXPECT_EQ(block->events.back().lineIndex, lines - 1);
    EXPECT_EQ(block->events.back().offset, bytes.size() - 7);
    EXPECT_EQ(block->events.back().flags, kEventDateMoves);
    EXPECT_EQ(block->timedLineCount, lines);
  }
  ResetLineFilter();
}

}  // namespace

namespace {

// The events of a block's analysis, with the scans they point to, as
// texts that compare whole; with onlyFlagged the events without flags
// (those every timed line gets with everyTimedLine) are left out.
std::vector<std::string> EventsOf(const LogBlock& block, bool onlyFlagged) {
  std::vector<std::string> events;
  for (const LineEvent& event : block.events) {
    if (onlyFlagged && event.flags == 0) continue;
    std::string text =
        std::to_string(event.lineIndex) + " " + std::to_string(event.offset) +
        " " + std::to_string(event.size) + " " + std::to_string(event.flags) +
        " " + std::to_string(event.found) + " " +
        std::string(event.stamp, event.stampSize);
    if (event.ahead >= 0) {
      const ScannedLine& scan = block.scans[static_cast<size_t>(event.ahead)];
      text += " scan " + std::to_string(scan.slot) + " " +
              std::to_string(scan.count) + " " + std::to_string(scan.cps) +
              " " + scan.text;
    }
    events.push_back(text);
  }
  return events;
}

}  // namespace

// The walk that takes the common lines itself gives what the walk over
// every piece gives: the same events (with their scans), counts and last
// timed line, over lines of every kind in a random order — timed lines
// with and without searched texts, stamps that go back, date lines, short
// and empty lines, CR LF and LF ends, lines longer than a piece, and more
// lines with texts than the walk notes at a time.
TEST(LogBlocks, TheCommonLinesWalkGivesWhatTheWalkOfEveryPieceGives) {
  ResetTemplateTable();
  BuildLineFilter();
  PrepareLineScan();
  const std::string date = std::string(10, '\xC4') + "  6 Aug 2000, started";
  const std::vector<std::string> kinds = {"Address:  2:5020/1",
                                          "Sent: ABC.PKT (120), CPS: 30",
                                          "Rescan outbound: 1 nodes",
                                          "(+) Session completed",
                                          "Recv: X.ZIP (9), CPS: 1",
                                          "ZSend-1: C:\\OUT\\F.FR2 (77)",
                                          "Sending completed, average CPS: 435",
                                          "(%) Traffic: 1/2, on-line 0:01:02",
                                          "Hangup",
                                          "a text with Address: 1:2/3 inside"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    uint32_t state = seed * 2654435761u;
    auto next = [&](uint32_t n) {
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % n;
    };
    std::string bytes;
    int hour = 10;
    while (bytes.size() < kLogBlockSize - 10000) {
      std::string line;
      switch (next(12)) {
        case 0:
          line = date;
          break;
        case 1:
          line = "";
          break;
        case 2:
          line = "09:59";
          break;
        case 3:
          line = std::string(next(5000), 'x');
          break;
        case 4:
          hour = static_cast<int>(next(24));
          [[fallthrough]];
        default: {
          char stamp[16];
          std::snprintf(stamp, sizeof stamp, "%02d:%02u:%02u  ", hour % 100,
                        next(60), next(60));
          line = stamp + kinds[next(static_cast<uint32_t>(kinds.size()))];
        }
      }
      bytes += line + (next(3) == 0 ? "\n" : "\r\n");
    }
    // The last block of a log may end without a line end, in a long line.
    if (seed % 4 == 0) bytes += "12:00:00  Address:  2:5020/9";
    if (seed % 4 == 1) bytes += std::string(4100, 'y');
    ASSERT_LE(bytes.size(), kLogBlockSize);
    LogBlock common;
    LogBlock every;
    AnalyseBothWays(bytes, &common, &every);
    EXPECT_EQ(EventsOf(common, false), EventsOf(every, true));
    EXPECT_EQ(common.lineCount, every.lineCount);
    EXPECT_EQ(common.timedLineCount, every.timedLineCount);
    EXPECT_EQ(common.dateLineCount, every.dateLineCount);
    EXPECT_EQ(common.lastTimedOffset, every.lastTimedOffset);
    EXPECT_EQ(common.lastTimedSize, every.lastTimedSize);
    EXPECT_EQ(common.dateAfterLastTimed, every.dateAfterLastTimed);
    EXPECT_EQ(std::memcmp(common.data.get(), every.data.get(), bytes.size()),
              0);
  }
  ResetLineFilter();
}

// The marks a longer block left in the analysis' arrays don't reach a
// shorter block after it: cut at sizes around the words of the marks, with
// and without a line end at its last byte, a block gives what the walk of
// every piece gives.
TEST(LogBlocks, TheMarksOfALongerBlockDoNotReachAShorterOne) {
  ResetTemplateTable();
  BuildLineFilter();
  PrepareLineScan();
  const std::string line = "10:00:00  Address:  2:5020/1\r\n";  // 30 bytes
  std::string text;
  while (text.size() < kLogBlockSize) text += line;
  LogBlock longer;
  // 960 and 1920 end in a line end at a word's end; the others cut a line.
  for (size_t size : {64, 127, 128, 129, 960, 1000, 1920, 4097, 6399, 6400,
                      6401}) {
    SCOPED_TRACE(size);
    std::memcpy(longer.data.get(), text.data(), kLogBlockSize);
    longer.size = kLogBlockSize;
    AnalyseLogBlock(&longer, false);
    LogBlock common;
    LogBlock every;
    AnalyseBothWays(text.substr(0, size), &common, &every);
    EXPECT_EQ(EventsOf(common, false), EventsOf(every, true));
    EXPECT_EQ(common.lineCount, every.lineCount);
    EXPECT_EQ(common.timedLineCount, every.timedLineCount);
    EXPECT_EQ(common.lastTimedOffset, every.lastTimedOffset);
    EXPECT_EQ(common.lastTimedSize, every.lastTimedSize);
  }
  ResetLineFilter();
}
