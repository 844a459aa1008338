// Reading the log in blocks and the analysis of one block.
#include "scan/log_blocks.h"

#include <cstring>

#include "platform/cpu.h"
#include "platform/simd_bytes.h"
#include "platform/text_search.h"
#include "scan/block_pieces.h"
#include "scan/log_time.h"

namespace {

// A time stamp (at most eight characters, no NUL) as a number whose order
// is the order of the texts: its bytes from the highest down, padded with
// zeros, which sort before every character.
uint64_t StampValue(std::string_view line) {
  uint64_t value = 0;
  if (line.size() > 8) return PlatLoadBigEndian64(line.data());
  std::string_view stamp = TimeStampOf(line);
  for (size_t i = 0; i < 8; ++i) {
    value = value << 8 | (i < stamp.size() ? static_cast<unsigned char>(stamp[i])
                                           : 0u);
  }
  return value;
}

// Where a block that is not the last one ends: after its last line end;
// without one, after its whole pieces (the block starts a piece, every piece
// has kLinePieceMax characters, and the byte after the last of them is in
// the block and no line end, so the reader would cut there too).
size_t CutOfBlock(const char* data, size_t size) {
  const char* lastEnd = PlatFindLastLineEnd(data, size);
  if (lastEnd != nullptr) return static_cast<size_t>(lastEnd - data) + 1;
  return (size - 1) / kLinePieceMax * kLinePieceMax;
}

// The time stamp of a timed line into its event: StampValue's bytes in the
// order of the text (zeros after a short stamp), in one store.
void StoreStamp(LineEvent* event, uint64_t stampValue, std::string_view line) {
  static_assert(sizeof event->stamp == sizeof stampValue);
  PlatStoreBigEndian64(event->stamp, stampValue);
  event->stampSize = static_cast<uint8_t>(TimeStampOf(line).size());
}

}  // namespace

namespace {

// Moves past the logs whose bytes are all given, finishing each; false
// after the last.
bool ReachUnreadLog(LogBlockReader* reader) {
  while (reader->dataEnded && reader->carrySize == 0) {
    if (reader->current < reader->inputCount) {
      FinishLogInput(reader->inputs[reader->current]);
    }
    if (reader->current + 1 >= reader->inputCount) return false;
    ++reader->current;
    reader->dataEnded = false;
  }
  return true;
}

// One fill of block from the current log; the bytes of whole pieces in it.
size_t FillLogBlock(LogBlockReader* reader, LogBlock* block) {
  char* data = block->data.get();
  std::memcpy(data, reader->carry.get(), reader->carrySize);
  size_t size = reader->carrySize;
  if (!reader->dataEnded) {
    size_t wanted = kLogBlockSize - size;
    size_t got = reader->current >= reader->inputCount
                     ? 0
                     : ReadLogInput(reader->inputs[reader->current],
                                    data + size, wanted);
    size_t text = PlatTextBeforeCtrlZ(data + size, got);
    if (text < got) {
      got = text;
      reader->dataEnded = true;
    }
    if (got < wanted) reader->dataEnded = true;  // end of data or error
    size += got;
  }
  size_t cut = reader->dataEnded ? size : CutOfBlock(data, size);
  reader->carrySize = size - cut;
  std::memcpy(reader->carry.get(), data + cut, reader->carrySize);
  return cut;
}

}  // namespace

bool ReadLogBlock(LogBlockReader* reader, LogBlock* block) {
  // A log that gives no more bytes gives no block: the next one is read.
  size_t cut = 0;
  while (cut == 0) {
    if (!ReachUnreadLog(reader)) return false;
    cut = FillLogBlock(reader, block);
  }
  block->size = cut;
  block->finished = reader->dataEnded && reader->carrySize == 0 &&
                    reader->current + 1 >= reader->inputCount;
  return true;
}

BlockLines StartBlockLines(LogBlock* block) {
  BlockLines lines{block->data.get(), block->size};
  lines.nulAt = PlatFindNul(lines.data, 0, lines.size);
  return lines;
}

bool NextBlockLine(BlockLines* lines, std::string_view* line, size_t* offset) {
  size_t at = lines->at;
  if (at >= lines->size) return false;
  PlatPiece piece = PlatCutLinePiece(lines->data + at, lines->size - at);
  size_t size = lines->nulAt < at + piece.size ? lines->nulAt - at : piece.size;
  *line = std::string_view(lines->data + at, size);
  *offset = at;
  lines->at = at + piece.consumed;
  if (lines->nulAt < lines->at) {
    lines->nulAt = PlatFindNul(lines->data, lines->at, lines->size);
  }
  return true;
}

void AnalyseLogBlock(LogBlock* block, bool everyTimedLine) {
  block->events.clear();
  block->scans.clear();
  char* data = block->data.get();
  const size_t size = block->size;
  uint64_t lineEnds[PlatMarkWords(kLogBlockSize)] = {};
  uint64_t nuls[PlatMarkWords(kLogBlockSize)] = {};
  uint64_t starts[PlatMarkWords(kLogBlockSize)] = {};
  // The searched texts are found from the marks of their starts where the
  // processor has byte shuffles (SSSE3); without them the line filter's
  // sampling of each line costs less than marking byte by byte.
  const PlatStartTables* tables =
      PlatSimdBest() >= PlatSimdLevel::kSsse3 ? LineFilterStartTables()
                                              : nullptr;
  PlatMarkBlock(data, size, tables, {lineEnds, nuls, starts});
  MarkedTextsInOrder marked(starts, size);
  // What the walk learns is kept in locals and given to the block at its
  // end: the stores of an event may alias the block's fields, which would
  // then be loaded and stored again for every line. The locals are few, so
  // that the walk keeps them in registers: a date line sets the stamp
  // before to zero, which no stamp is below, instead of a flag that each
  // timed line tests and clears; the last timed line's offset and size
  // share a word.
  uint32_t lineIndex = 0;
  uint32_t timedLineCount = 0;
  uint32_t dateLineCount = 0;
  uint64_t lastTimed = uint64_t{block->lastTimedOffset} << 32 |
                       block->lastTimedSize;
  size_t lastDateOffset = 0;  // of the last kEventDate line, when one is
  uint64_t previousStamp = 0;
  BlockPieceCursor pieces(data, size, lineEnds, nuls);
  std::string_view line;
  size_t offset = 0;
  while (pieces.Next(&line, &offset)) {
    uint32_t index = lineIndex++;
    if (line.size() < 2) continue;
    // An event is written in place, each field once: one built on the stack
    // and copied would be read back in wide loads from its narrow stores,
    // which the processor can't forward.
    auto addEvent = [&](uint8_t flags, FoundTexts found) -> LineEvent& {
      LineEvent& event = block->events.emplace_back();
      event.lineIndex = index;
      event.offset = static_cast<uint32_t>(offset);
      event.size = static_cast<uint32_t>(line.size());
      event.flags = flags;
      event.found = found;
      event.ahead = -1;
      return event;
    };
    if (IsTimedLine(line)) {
      // The searched texts first: what is worked out before the search
      // and used after it would be kept across its call, on the stack.
      FoundTexts found = 0;
      {
        std::string_view text = MessageOf(line);
        found = tables != nullptr
                    ? marked.Find(text, static_cast<size_t>(text.data() - data))
                    : FindLineTexts(text);
      }
      uint64_t stamp = StampValue(line);
      uint8_t flags = found != 0 ? uint8_t{kEventFound} : uint8_t{0};
      if (timedLineCount == 0) {
        flags |= kEventFirstTimed;
      } else if (previousStamp > stamp) {
        flags |= kEventDateMoves;
      }
      ++timedLineCount;
      lastTimed = uint64_t{offset} << 32 | line.size();
      previousStamp = stamp;
      if (flags != 0 || everyTimedLine) [[unlikely]] {
        LineEvent& event = addEvent(flags, found);
        StoreStamp(&event, stamp, line);
        TemplateSlot slot =
            found != 0 ? AheadScanSlot(found) : kTemplateSlotCount;
        if (slot != kTemplateSlotCount) {
          event.ahead = static_cast<int32_t>(block->scans.size());
          ScanRecognisedLineInto(MessageOf(line), slot,
                                 &block->scans.emplace_back());
        }
      }
    } else if (IsDateLine(line) && DateLineGivesDate(line)) [[unlikely]] {
      addEvent(kEventDate, 0);
      ++dateLineCount;
      lastDateOffset = offset;
      previousStamp = 0;
    }
  }
  block->lineCount = lineIndex;
  block->timedLineCount = timedLineCount;
  block->dateLineCount = dateLineCount;
  block->hasTimedLine = timedLineCount != 0;
  block->lastTimedOffset = static_cast<uint32_t>(lastTimed >> 32);
  block->lastTimedSize = static_cast<uint32_t>(lastTimed);
  // A date line after the block's last timed line, or in a block without
  // one.
  block->dateAfterLastTimed =
      dateLineCount != 0 &&
      (timedLineCount == 0 || lastDateOffset > block->lastTimedOffset);
}
