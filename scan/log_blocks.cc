// Reading the log in blocks and the analysis of one block.
#include "scan/log_blocks.h"

#include <bit>
#include <cstring>

#include "scan/log_pass.h"

namespace {

constexpr char kCtrlZ = 0x1A;

// A time stamp (at most eight characters, no NUL) as a number whose order
// is the order of the texts: its bytes from the highest down, padded with
// zeros, which sort before every character.
uint64_t StampValue(std::string_view line) {
  uint64_t value = 0;
  if (line.size() > 8) {
    std::memcpy(&value, line.data(), 8);
    if constexpr (std::endian::native == std::endian::little) {
      value = __builtin_bswap64(value);
    }
    return value;
  }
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
  const void* lastEnd = memrchr(data, '\n', size);
  if (lastEnd != nullptr) {
    return static_cast<size_t>(static_cast<const char*>(lastEnd) - data) + 1;
  }
  return (size - 1) / kLinePieceMax * kLinePieceMax;
}

size_t NulFrom(const char* data, size_t from, size_t size) {
  const void* nul = std::memchr(data + from, '\0', size - from);
  return nul == nullptr ? size : static_cast<size_t>(
                                     static_cast<const char*>(nul) - data);
}

}  // namespace

bool ReadLogBlock(LogBlockReader* reader, LogBlock* block) {
  if (reader->dataEnded && reader->carrySize == 0) return false;
  char* data = block->data.get();
  std::memcpy(data, reader->carry.get(), reader->carrySize);
  size_t size = reader->carrySize;
  if (!reader->dataEnded) {
    size_t wanted = kLogBlockSize - size;
    size_t got = reader->file == nullptr
                     ? 0
                     : PlatRead(reader->file, data + size, wanted);
    const void* stop = std::memchr(data + size, kCtrlZ, got);
    if (stop != nullptr) {
      got = static_cast<size_t>(static_cast<const char*>(stop) - (data + size));
      reader->dataEnded = true;
    }
    if (got < wanted) reader->dataEnded = true;  // end of file or error
    size += got;
  }
  size_t cut = reader->dataEnded ? size : CutOfBlock(data, size);
  reader->carrySize = size - cut;
  std::memcpy(reader->carry.get(), data + cut, reader->carrySize);
  block->size = cut;
  block->finished = reader->dataEnded && reader->carrySize == 0;
  return cut > 0;
}

BlockLines StartBlockLines(LogBlock* block) {
  BlockLines lines{block->data.get(), block->size};
  lines.nulAt = NulFrom(lines.data, 0, lines.size);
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
    lines->nulAt = NulFrom(lines->data, lines->at, lines->size);
  }
  return true;
}

void AnalyseLogBlock(LogBlock* block) {
  block->events.clear();
  block->scans.clear();
  block->hasTimedLine = false;
  block->dateAfterLastTimed = false;
  uint64_t previousStamp = 0;
  BlockLines lines = StartBlockLines(block);
  std::string_view line;
  size_t offset = 0;
  uint32_t lineIndex = 0;
  for (; NextBlockLine(&lines, &line, &offset); ++lineIndex) {
    LineEvent event{lineIndex, static_cast<uint32_t>(offset),
                    static_cast<uint32_t>(line.size()), 0, 0, {}, 0, -1};
    if (line.size() < 2) continue;
    if (IsTimedLine(line)) {
      uint64_t stamp = StampValue(line);
      if (!block->hasTimedLine) {
        event.flags |= kEventFirstTimed;
      } else if (previousStamp > stamp && !block->dateAfterLastTimed) {
        event.flags |= kEventDateMoves;
      }
      std::string_view text = MessageOf(line);
      event.found = FindLineTexts(text);
      if (event.found != 0) {
        event.flags |= kEventFound;
        TemplateSlot slot = AheadScanSlot(event.found);
        if (slot != kTemplateSlotCount) {
          event.ahead = static_cast<int32_t>(block->scans.size());
          block->scans.push_back(ScanRecognisedLine(text, slot));
        }
      }
      if (event.flags != 0) {
        std::string_view stampText = TimeStampOf(line);
        event.stampSize = static_cast<uint8_t>(stampText.size());
        std::memcpy(event.stamp, stampText.data(), stampText.size());
      }
      block->hasTimedLine = true;
      block->lastTimedOffset = event.offset;
      block->lastTimedSize = event.size;
      block->dateAfterLastTimed = false;
      previousStamp = stamp;
    } else if (IsDateLine(line) && DateLineGivesDate(line)) {
      event.flags |= kEventDate;
      block->dateAfterLastTimed = true;
    }
    if (event.flags != 0) block->events.push_back(event);
  }
  block->lineCount = lineIndex;
}
