// Reading the log in blocks and the analysis of one block.
#include "scan/log_blocks.h"

#include <algorithm>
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
// order of the text (zeros after a short stamp), in one store, and the
// size of TimeStampOf the line.
void StoreStamp(LineEvent* event, uint64_t stampValue, size_t stampSize) {
  static_assert(sizeof event->stamp == sizeof stampValue);
  PlatStoreBigEndian64(event->stamp, stampValue);
  event->stampSize = static_cast<uint8_t>(stampSize);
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

namespace {

// What the walk over a block's lines carries from line to line, given to
// the block at its end: the stores of an event may alias the block's
// fields, which would then be loaded and stored again for every line. A
// date line sets the stamp before to zero, which no stamp is below,
// instead of a flag that each timed line tests and clears; the last timed
// line's offset and size share a word.
struct LineWalk {
  LineEvent* nextEvent;  // where the next event is written
  ScannedLine* scanRoom;  // the block's scans
  ScannedLine* nextScan;  // where the next scan is made
  const char* data;
  const PlatStartTables* tables;  // null: the line filter samples each line
  bool everyTimedLine;
  MarkedTextsInOrder marked;
  BlockPieceCursor pieces;
  uint32_t lineIndex = 0;
  uint32_t timedLineCount = 0;
  uint32_t dateLineCount = 0;
  uint64_t lastTimed = 0;
  size_t lastDateOffset = 0;  // of the last kEventDate line, when one is
  uint64_t previousStamp = 0;
};

// A new event of the walk for the index-th piece, line at offset, whose
// scan is the ahead-th of the block (-1: none). It is written in place,
// each field once: one built on the stack and copied would be read back in
// wide loads from its narrow stores, which the processor can't forward.
inline LineEvent& AddEvent(LineWalk* walk, uint32_t index,
                           std::string_view line, size_t offset,
                           uint8_t flags, FoundTexts found,
                           int32_t ahead = -1) {
  LineEvent& event = *walk->nextEvent++;
  event.lineIndex = index;
  event.offset = static_cast<uint32_t>(offset);
  event.size = static_cast<uint32_t>(line.size());
  event.flags = flags;
  event.found = found;
  event.ahead = ahead;
  return event;
}

// Gives the timed line at offset, the index-th piece of its block, with
// the stamp's value, the flags and the searched texts found, its event
// when it has flags or texts (each timed line with everyTimedLine, the
// walk's, given where it is known); a recognised line is scanned.
// stampSize is that of TimeStampOf the line, text its MessageOf. Inline,
// so that the second pass of the walk saves and restores its registers
// once, not for each event.
[[gnu::always_inline]] inline void AddTimedEvent(
    LineWalk* walk, uint32_t index, std::string_view line, size_t offset,
    uint64_t stamp, size_t stampSize, std::string_view text, uint8_t flags,
    FoundTexts found, bool everyTimedLine) {
  if (found != 0) flags |= kEventFound;
  if (flags == 0 && !everyTimedLine) return;
  const TemplateSlot slot =
      found != 0 ? AheadScanSlot(found) : kTemplateSlotCount;
  const bool scanned = slot != kTemplateSlotCount;
  LineEvent& event =
      AddEvent(walk, index, line, offset, flags, found,
               scanned ? static_cast<int32_t>(walk->nextScan - walk->scanRoom)
                       : -1);
  StoreStamp(&event, stamp, stampSize);
  if (scanned) {
    ScanRecognisedLineInto(text, slot, new (walk->nextScan++) ScannedLine());
  }
}

// Takes one piece of the block: counts it; a timed line that is the
// block's first, moves the date or holds searched texts gets an event, and
// so does a date line that gives a date.
void TakeLine(LineWalk* walk, std::string_view line, size_t offset) {
  uint32_t index = walk->lineIndex++;
  if (line.size() < 2) return;
  if (IsTimedLine(line)) {
    std::string_view text = MessageOf(line);
    FoundTexts found =
        walk->tables != nullptr
            ? walk->marked.Find(text,
                                static_cast<size_t>(text.data() - walk->data))
            : FindLineTexts(text);
    uint64_t stamp = StampValue(line);
    uint8_t flags = 0;
    if (walk->timedLineCount == 0) {
      flags = kEventFirstTimed;
    } else if (walk->previousStamp > stamp) {
      flags = kEventDateMoves;
    }
    ++walk->timedLineCount;
    walk->lastTimed = uint64_t{offset} << 32 | line.size();
    walk->previousStamp = stamp;
    AddTimedEvent(walk, index, line, offset, stamp, TimeStampOf(line).size(),
                  text, flags, found, walk->everyTimedLine);
  } else if (IsDateLine(line) && DateLineGivesDate(line)) {
    // A date line has no stamp: an empty one, so that every field of its
    // event is written.
    LineEvent& event = AddEvent(walk, index, line, offset, kEventDate, 0);
    event.stampSize = 0;
    std::memset(event.stamp, 0, sizeof event.stamp);
    ++walk->dateLineCount;
    walk->lastDateOffset = offset;
    walk->previousStamp = 0;
  }
}

// The next piece through the cursor and TakeLine; false after the last.
bool TakeNextPiece(LineWalk* walk) {
  std::string_view line;
  size_t offset = 0;
  if (!walk->pieces.Next(&line, &offset)) return false;
  TakeLine(walk, line, offset);
  return true;
}

// The lines noted by the first pass at a time, and no timed line's start.
constexpr size_t kNotesMax = 256;
constexpr size_t kNoTimedLine = ~size_t{0};

// The piece data[start, lineEnd] that the first pass took, its CR LF
// already "\n": without the line end after it.
std::string_view PieceEndingAt(const char* data, size_t start, size_t lineEnd) {
  size_t size = lineEnd - start + 1;
  // The line end's byte before it is no line end: one there was a CR.
  if (lineEnd > start && data[lineEnd - 1] == '\n') --size;
  return std::string_view(data + start, size);
}

// The start of the line before next (the place after its line end) in a
// pass that took the lines from first on: after the line end before that
// line's, or first.
size_t LineStartBefore(const uint64_t* lineEnds, size_t first, size_t next) {
  const size_t end = next - 1;  // the line's line end
  if (end <= first) return first;
  size_t word = (end - 1) / 64;
  uint64_t bits = lineEnds[word] & (~uint64_t{0} >> (63 - (end - 1) % 64));
  while (bits == 0) {
    if (word * 64 <= first) return first;
    bits = lineEnds[--word];
  }
  const size_t before =
      word * 64 + 63 - static_cast<size_t>(std::countl_zero(bits));
  return before < first ? first : before + 1;
}

// A timed line noted by the first pass of WalkCommonLines, for the second.
static_assert(kLinePieceMax <= UINT16_MAX);
struct NotedLine {
  uint32_t index;   // of the piece in the block
  uint32_t offset;  // of the line in the block
  uint32_t lineEnd;  // its size is worked out in the second pass
  uint8_t flags;  // kEventDateMoves or 0
  uint16_t mark;  // the first start of a searched text marked in its
                  // message, from the line's start; 0 when none is
  uint64_t stamp;
};

// Why the first pass stopped.
enum class PassStop { kNotesFull, kPiece, kLine };

// Notes for the first pass an untimed line [start, lineEnd]: where the
// last one ends, and for the first of a run of them the timed line before
// it, unless it is the first line the pass took.
inline void NoteUntimed(const uint64_t* lineEnds, size_t first, size_t start,
                        size_t lineEnd, size_t* untimedEnd,
                        size_t* timedBeforeUntimed) {
  if (start != first && start != *untimedEnd) {
    *timedBeforeUntimed = LineStartBefore(lineEnds, first, start);
  }
  *untimedEnd = lineEnd + 1;
}

// The first mark at or after from in marks whose word after the block's
// last is all marks (a sentinel, at the block's end and past it): the
// search tests no bound. from lies before that word's end.
inline size_t NextMarkBeforeSentinel(const uint64_t* marks, size_t from) {
  size_t word = from / 64;
  uint64_t bits = marks[word] & (~uint64_t{0} << (from % 64));
  while (bits == 0) bits = marks[++word];
  return word * 64 + static_cast<size_t>(std::countr_zero(bits));
}

// The line-end marks of a block are followed by kLineEndGapWords words
// without one and a word with one (a sentinel), which lies a piece or more
// past any place in the block: the walk of the common lines takes it as
// the end of a line longer than a piece, which stops it, and so it needs
// no test for the last word.
constexpr size_t kLineEndGapWords = (kLinePieceMax + 63) / 64;

// Moves the walk of the line-end marks to the next word that has one: word
// and wordAt (the byte of its lowest bit) move with it, bits gets its
// marks.
inline void NextLineEndWord(const uint64_t** word, char** wordAt,
                            uint64_t* bits) {
  do {
    ++*word;
    *wordAt += 64;
    *bits = **word;
  } while (*bits == 0);
}

// The first pass: the common lines of a block without NULs, from the
// cursor's place on, after the block's first timed line, each a line
// shorter than a piece that is no date line (a line that begins with the
// date lines' separator, or is short and may be one or timed, stops the
// pass: kLine, the line at its place; so does a piece that isn't such a
// line: kPiece; and the notes filling up). Every line is counted, every
// timed one too, and its stamp is compared; the timed lines that move the
// date or have a mark in their message are noted for the second pass. The
// pass calls nothing and keeps few values, so that they stay in registers:
// the timed lines are counted as the lines less the others, the sizes of
// the noted lines are worked out by the second pass, and the last timed
// one's at the end. The common line is reached through pointers (its start,
// its line end, the next mark), which address its bytes at once; the word
// of line-end marks is moved on only when its last mark is taken.
[[gnu::noinline]] PassStop NoteCommonLines(LineWalk* walk, NotedLine* notes,
                                           size_t* noted,
                                           std::string_view* stopLine,
                                           size_t* stopOffset) {
  // The four bytes from a line's third, the first lowest: ':' at the
  // first and fourth in a timed line.
  constexpr uint32_t kColonsMask = 0xFF0000FFu;
  constexpr uint32_t kColons = 0x3A00003Au;
  // The bytes before the line end of the shortest line taken at once: a
  // timed one has its stamp and a message, whatever its line end.
  constexpr size_t kCommonMin = kMessageColumn + 1;
  BlockPieceCursor::Position& position = walk->pieces.position;
  char* const data = walk->pieces.data();
  const uint64_t* const lineEnds = walk->pieces.lineEnds();
  const uint64_t* const lastWord = lineEnds + (walk->pieces.words() - 1);
  const uint64_t* word = lineEnds + position.word;
  char* wordAt = data + position.word * 64;
  // The next mark as a value of its own, not in the MarkedTextsInOrder,
  // so that it stays in a register.
  const uint64_t* const starts = walk->marked.starts();
  const size_t size = walk->marked.size();
  uint64_t bits = position.bits;
  char* start = data + position.at;
  const uint64_t firstIndex = walk->lineIndex;
  uint64_t lineIndex = firstIndex;
  uint64_t untimed = 0;  // lines counted here that aren't timed
  // The last timed line is found at the end from the untimed ones, which
  // are rare: where the last of them ends, and the timed line before the
  // first of the last run of them.
  const size_t first = position.at;
  size_t untimedEnd = kNoTimedLine;
  size_t timedBeforeUntimed = kNoTimedLine;
  uint64_t previousStamp = walk->previousStamp;
  const char* nextMark = data + walk->marked.next();
  NotedLine* note = notes;
  const NotedLine* const notesEnd = notes + kNotesMax;
  PassStop stop = PassStop::kNotesFull;
  // Past the line at start, whose line end is end: to the next line end;
  // and the line counted. A word of a log's lines holds one or two line
  // ends about as often, so that a branch on the word's last would be
  // taken at random: the next word is taken by a select, and only a word
  // without a line end (a line longer than a word, rare) needs a branch.
  auto pass = [&](char* end) {
    start = end + 1;
    ++lineIndex;
    bits &= bits - 1;
    // All ones while the word has line ends left, else 0: arithmetic on
    // it, which the compiler leaves without a branch. The word after is
    // one of the block's or of the gap: a line end of the block is taken.
    const uint64_t left = uint64_t{0} - (bits != 0);
    bits |= word[1] & ~left;
    word += 1 + left;
    wordAt += ~left & 64;
    if (bits == 0) [[unlikely]] NextLineEndWord(&word, &wordAt, &bits);
  };
  // Stops the pass at the line at start, piece, whose line end is end:
  // kLine, with the walk past it.
  auto stopAtLine = [&](char* end, std::string_view piece) {
    stop = PassStop::kLine;
    *stopLine = piece;
    *stopOffset = static_cast<size_t>(start - data);
    start = end + 1;
    bits &= bits - 1;
  };
  // Past the untimed line at start as pass() goes past a line, noted.
  auto passUntimed = [&](char* end) {
    NoteUntimed(lineEnds, first, static_cast<size_t>(start - data),
                static_cast<size_t>(end - data), &untimedEnd,
                &timedBeforeUntimed);
    ++untimed;
    pass(end);
  };
  // Notes the timed line at start, whose line end is end, that has a mark
  // in its message (mark, from the line's start) or moves the date; true
  // when the notes are full, with the walk past it.
  auto addNote = [&](char* end, uint64_t stamp, uint16_t mark) {
    note->index = static_cast<uint32_t>(lineIndex);
    note->offset = static_cast<uint32_t>(start - data);
    note->lineEnd = static_cast<uint32_t>(end - data);
    note->flags = stamp < previousStamp ? uint8_t{kEventDateMoves} : 0;
    note->mark = mark;
    note->stamp = stamp;
    if (++note != notesEnd) return false;
    previousStamp = stamp;
    start = end + 1;
    ++lineIndex;
    bits &= bits - 1;
    return true;
  };
  if (bits == 0) NextLineEndWord(&word, &wordAt, &bits);
  for (;;) {
    char* const end = wordAt + std::countr_zero(bits);
    // One test for the rare lengths (without the line end): short lines,
    // and the line ends that cut pieces passed and the sentinel, which
    // give a length past the piece.
    const size_t length = static_cast<size_t>(end - start);
    if (length - kCommonMin >= kLinePieceMax - 1 - kCommonMin)
        [[unlikely]] {
      if (length >= kLinePieceMax - 1) {
        stop = PassStop::kPiece;
        break;
      }
      // A short timed line, or a short line that may be a date line,
      // stops the pass; its CR LF becomes "\n" first, as for any line.
      if (end > start && end[-1] == '\r') end[-1] = '\n';
      const std::string_view piece =
          PieceEndingAt(data, static_cast<size_t>(start - data),
                        static_cast<size_t>(end - data));
      if (piece.size() >= 2 &&
          (IsTimedLine(piece) ||
           static_cast<unsigned char>(piece[0]) == 0xC4)) {
        stopAtLine(end, piece);
        break;
      }
      passUntimed(end);
      continue;
    }
    // Every CR LF becomes "\n" in the block, read later or not, as the
    // walk leaves it.
    if (end[-1] == '\r') end[-1] = '\n';
    uint32_t colons;
    std::memcpy(&colons, start + 2, sizeof colons);
    if constexpr (std::endian::native == std::endian::big) {
      colons = __builtin_bswap32(colons);
    }
    if ((colons & kColonsMask) != kColons) [[unlikely]] {
      if (static_cast<unsigned char>(start[0]) == 0xC4) {
        // Maybe a date line.
        stopAtLine(end, PieceEndingAt(data, static_cast<size_t>(start - data),
                                      static_cast<size_t>(end - data)));
        break;
      }
      passUntimed(end);
      continue;
    }
    const uint64_t stamp = PlatLoadBigEndian64(start);
    // A mark at the line's last byte or later holds no text of it (every
    // text has two bytes or more): the line end bounds the test. The next
    // mark is found again only when the one kept lies before the message.
    if (nextMark < end) [[unlikely]] {
      if (nextMark < start + kMessageColumn) {
        nextMark = data + NextMarkBeforeSentinel(
                              starts, static_cast<size_t>(start - data) +
                                          kMessageColumn);
      }
      if (nextMark < end) {
        // A line is shorter than a piece, and its message starts after 0.
        const auto mark = static_cast<uint16_t>(nextMark - start);
        // The marks left in this line are passed at once: the next one
        // is searched from the message of the line after it, so that the
        // test of a common line without marks that follows it holds.
        nextMark = data + NextMarkBeforeSentinel(
                              starts, static_cast<size_t>(end - data) + 1 +
                                          kMessageColumn);
        if (addNote(end, stamp, mark)) break;
      } else if (stamp < previousStamp && addNote(end, stamp, 0)) {
        break;
      }
    } else if (stamp < previousStamp && addNote(end, stamp, 0))
        [[unlikely]] {
      break;
    }
    previousStamp = stamp;
    pass(end);
  }
  // The sentinel stops the walk as the end of the marks did: past the last
  // word, with no line end left in it.
  if (word > lastWord) {
    word = lastWord;
    bits = 0;
  }
  const size_t at = static_cast<size_t>(start - data);
  position.word = static_cast<size_t>(word - lineEnds);
  position.bits = bits;
  position.at = at;
  walk->lineIndex = static_cast<uint32_t>(lineIndex);
  walk->timedLineCount +=
      static_cast<uint32_t>(lineIndex - firstIndex - untimed);
  // The lines taken end where the line of a kLine stop starts.
  const size_t taken = stop == PassStop::kLine ? *stopOffset : at;
  size_t lastTimedStart = kNoTimedLine;
  if (taken == untimedEnd) {
    lastTimedStart = timedBeforeUntimed;
  } else if (taken != first) {
    lastTimedStart = LineStartBefore(lineEnds, first, taken);
  }
  if (lastTimedStart != kNoTimedLine) {
    const size_t lineEnd =
        NextMarkedByte(lineEnds, lastTimedStart, size);
    walk->lastTimed = uint64_t{lastTimedStart} << 32 |
                      PieceEndingAt(data, lastTimedStart, lineEnd).size();
  }
  walk->previousStamp = previousStamp;
  // The sentinel's mark lies at the block's end or past it (less than a
  // word past: within the block's data, see kLogBlockSlack).
  walk->marked.Skip(std::min(static_cast<size_t>(nextMark - data), size));
  *noted = static_cast<size_t>(note - notes);
  return stop;
}

// The second pass over the noted lines: the searched texts of those with
// a mark, and their events.
void TakeNotedLines(LineWalk* walk, const NotedLine* notes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const NotedLine& note = notes[i];
    const std::string_view line =
        PieceEndingAt(walk->data, note.offset, note.lineEnd);
    // A noted line is longer than kMessageColumn.
    std::string_view text(line.data() + kMessageColumn,
                          line.size() - kMessageColumn);
    FoundTexts found =
        note.mark != 0
            ? walk->marked.ConfirmFrom(text, note.offset + kMessageColumn,
                                       note.offset + note.mark)
            : 0;
    // Its stamp is its first eight bytes, whole; the common lines are
    // walked only without everyTimedLine.
    AddTimedEvent(walk, note.index, line, note.offset, note.stamp,
                  sizeof(LineEvent::stamp), text, note.flags, found, false);
  }
}

// The walk over a block without NULs in two passes at a time: the first
// counts the common lines and notes the timed lines that may need an
// event, the second takes the notes; what stops the first pass is taken
// by TakeLine, a piece by TakeNextPiece, and so are the lines up to the
// block's first timed one. Inline in AnalyseLogBlock, which holds the
// walk: its calls then reach the walk's fields in that frame.
[[gnu::always_inline]] inline void WalkCommonLines(LineWalk* walk) {
  while (walk->timedLineCount == 0) {
    if (!TakeNextPiece(walk)) return;
  }
  NotedLine notes[kNotesMax];
  for (;;) {
    size_t noted = 0;
    std::string_view line;
    size_t offset = 0;
    PassStop stop = NoteCommonLines(walk, notes, &noted, &line, &offset);
    TakeNotedLines(walk, notes, noted);
    if (stop == PassStop::kLine) {
      TakeLine(walk, line, offset);
    } else if (stop == PassStop::kPiece) {
      if (!TakeNextPiece(walk)) return;
    }
  }
}

}  // namespace

void AnalyseLogBlock(LogBlock* block, bool everyTimedLine) {
  // Room for every event a block can have, not written before the walk
  // writes it; the vector is cut to those written at the end.
  block->events.resize(kLogBlockEventsMax);
  char* data = block->data.get();
  const size_t size = block->size;
  // The marks, on the stack of the thread that analyses: the marking
  // writes every word of the block and nothing reads past them, so that
  // they needn't be cleared for each block. Not thread_local: every thread
  // of the process, the report writers' too, would get 24 KB of them
  // cleared at its start. The line ends have the gap and the sentinel
  // after the block's words; the starts have a word after the block's
  // last, which holds the sentinel of the walk of the common lines.
  uint64_t lineEnds[PlatMarkWords(kLogBlockSize) + kLineEndGapWords + 1];
  uint64_t nuls[PlatMarkWords(kLogBlockSize)];
  uint64_t starts[PlatMarkWords(kLogBlockSize) + 1];
#ifdef __clang_analyzer__
  // The static analysis doesn't follow the marking's writes through the
  // pointers of PlatBlockMarks, and took the words read after it for
  // garbage: for it alone the marks start cleared.
  std::memset(lineEnds, 0, sizeof lineEnds);
  std::memset(nuls, 0, sizeof nuls);
  std::memset(starts, 0, sizeof starts);
#endif
  // The searched texts are found from the marks of their starts where the
  // processor has byte shuffles (SSSE3); without them the line filter's
  // sampling of each line costs less than marking byte by byte.
  const PlatStartTables* tables =
      PlatSimdBest() >= PlatSimdLevel::kSsse3 ? LineFilterStartTables()
                                              : nullptr;
  // Without tables no start is marked, and none left by another block is
  // read by the walk's look for the first one.
  if (tables == nullptr) {
    std::memset(starts, 0, PlatMarkWords(size) * sizeof starts[0]);
  }
  const bool anyNul =
      PlatMarkBlock(data, size, tables, {lineEnds, nuls, starts});
  starts[PlatMarkWords(size)] = ~uint64_t{0};
  std::memset(lineEnds + PlatMarkWords(size), 0,
              kLineEndGapWords * sizeof lineEnds[0]);
  lineEnds[PlatMarkWords(size) + kLineEndGapWords] = 1;
  LineWalk walk{block->events.data(),
                block->scans.room(),
                block->scans.room(),
                data,
                tables,
                everyTimedLine,
                MarkedTextsInOrder(starts, size),
                BlockPieceCursor(data, size, lineEnds, nuls, anyNul)};
  walk.lastTimed =
      uint64_t{block->lastTimedOffset} << 32 | block->lastTimedSize;
  // Every timed line is taken whole where each gets an event or each line
  // is sampled, and every piece where NULs cut them.
  if (tables != nullptr && !everyTimedLine &&
      walk.pieces.position.nulAt == size) {
    WalkCommonLines(&walk);
  } else {
    while (TakeNextPiece(&walk)) {
    }
  }
  block->events.resize(
      static_cast<size_t>(walk.nextEvent - block->events.data()));
  block->scans.SetSize(static_cast<size_t>(walk.nextScan - walk.scanRoom));
  block->lineCount = walk.lineIndex;
  block->timedLineCount = walk.timedLineCount;
  block->dateLineCount = walk.dateLineCount;
  block->hasTimedLine = walk.timedLineCount != 0;
  block->lastTimedOffset = static_cast<uint32_t>(walk.lastTimed >> 32);
  block->lastTimedSize = static_cast<uint32_t>(walk.lastTimed);
  // A date line after the block's last timed line, or in a block without
  // one.
  block->dateAfterLastTimed =
      walk.dateLineCount != 0 && (walk.timedLineCount == 0 ||
                                  walk.lastDateOffset > block->lastTimedOffset);
}
