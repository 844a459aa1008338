// The log read in blocks of whole line pieces, and the analysis of a block:
// which lines are timed or date lines, where the date moves on, which lines
// hold searched texts, with the scans of those lines. The analysis reads
// only its block, the template table and the line filter, so blocks are
// analysed on any thread while the pass applies them in order.
#ifndef KORVATH_SCAN_LOG_BLOCKS_H_
#define KORVATH_SCAN_LOG_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/log_input.h"
#include "platform/platform.h"
#include "scan/line_filter.h"
#include "scan/line_scan.h"

constexpr size_t kLogBlockSize = 64 * 1024;
static_assert(kLogBlockSize > 2 * kLinePieceMax);
// A block's data has this room after its most bytes, never read: the walk
// of its lines keeps the place of the next mark as a pointer into it, and a
// mark that stands for none lies up to a word past the block's end.
constexpr size_t kLogBlockSlack = 64;

// What a line means to the pass, beyond being counted.
enum LineEventFlag : uint8_t {
  kEventFirstTimed = 1,  // the block's first timed line
  kEventDateMoves = 2,   // a later timed line whose time stamp is less than
                         // the one before it, with no date line between
  kEventFound = 4,       // a timed line holding searched texts
  kEventDate = 8,        // a date line that gives a real date
};

struct LineEvent {
  uint32_t lineIndex;  // of the line in its block, from 0
  uint32_t offset;     // of the line in the block's data
  uint32_t size;       // of the line, cut at its first NUL
  uint8_t flags;       // LineEventFlag bits
  uint8_t stampSize;   // timed lines: TimeStampOf the line, so that taking
  char stamp[8];       // the event needn't read the block's bytes
  FoundTexts found;    // kEventFound: the texts FindLineTexts finds
  int32_t ahead;       // kEventFound: index of its scan in scans, or -1
};

// The most events a block can have: each is a piece of its own of at
// least six bytes (a timed line is longer than five).
constexpr size_t kLogBlockEventsMax = kLogBlockSize / 6;

// The allocator of a block's events: a new element, constructed without
// arguments, is left as it is (LineEvent is trivial), so that the analysis
// sizes the events for the most a block can have at no cost, writes them
// in place and cuts the vector to those it wrote. Memory is only taken
// where an event is written.
template <typename T>
struct EventAllocator : std::allocator<T> {
  EventAllocator() = default;
  template <typename U>
  explicit EventAllocator(const EventAllocator<U>& /*other*/) {}
  template <typename U>
  struct rebind {
    using other = EventAllocator<U>;
  };
  template <typename U>
  void construct(U* place) noexcept {
    static_assert(std::is_trivially_default_constructible_v<U>);
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// The scans of a block's kEventFound lines, in room for as many as a block
// can have events, each made where the analysis writes it: a new scan needs
// no test of the room left. Memory is only taken where a scan is written.
class BlockScans {
 public:
  static_assert(std::is_trivially_destructible_v<ScannedLine>);

  BlockScans()
      : room_(static_cast<ScannedLine*>(::operator new(
            kLogBlockEventsMax * sizeof(ScannedLine),
            std::align_val_t{alignof(ScannedLine)}))) {}

  const ScannedLine* data() const { return room_.get(); }
  size_t size() const { return size_; }
  const ScannedLine& operator[](size_t i) const { return room_.get()[i]; }

  // The place of the first scan; the analysis makes the scans from there
  // on, one after the other (as ScannedLine() makes one), and gives their
  // count.
  ScannedLine* room() { return room_.get(); }
  void SetSize(size_t size) { size_ = size; }

 private:
  struct Free {
    void operator()(ScannedLine* room) const {
      ::operator delete(room, std::align_val_t{alignof(ScannedLine)});
    }
  };
  std::unique_ptr<ScannedLine, Free> room_;
  size_t size_ = 0;
};

// Blocks lie side by side in the pipeline's ring, analysed on different
// threads: a cache line of their own each keeps one worker's writes (the
// events vector grows with each event) away from the others.
struct alignas(64) LogBlock {
  std::unique_ptr<char[]> data{new char[kLogBlockSize + kLogBlockSlack]};
  size_t size = 0;        // bytes of whole pieces in data
  bool finished = false;  // nothing follows: the last block of the logs
  // The analysis.
  uint64_t lineCount = 0;
  uint32_t timedLineCount = 0;
  uint32_t dateLineCount = 0;      // of kEventDate lines
  std::vector<LineEvent, EventAllocator<LineEvent>> events;  // in line order
  BlockScans scans;  // the scans of kEventFound lines
  bool hasTimedLine = false;
  uint32_t lastTimedOffset = 0;    // the last timed line of the block
  uint32_t lastTimedSize = 0;
  bool dateAfterLastTimed = false;  // a kEventDate line follows it
};

// Reads the logs in blocks, one after the other as one log. A block ends
// after its last line end, so that the next starts a line; a block without
// one ends after whole pieces of kLinePieceMax characters. The bytes after
// the cut start the next block. Each log is a DOS text stream of its own:
// its data ends at its end or its Ctrl-Z, and a last line without a line
// end ends there, so that the next log starts a line.
struct LogBlockReader {
  LogInput* const* inputs = nullptr;
  size_t inputCount = 0;
  size_t current = 0;  // the log being read
  std::unique_ptr<char[]> carry{new char[kLogBlockSize]};
  size_t carrySize = 0;
  bool dataEnded = false;  // of the current log: end, read error or Ctrl-Z
};

// Fills block with the next bytes of the logs. A log whose data has ended is
// finished (FinishLogInput) as the reader moves on. False when the data of
// the last log has ended and every byte was given.
bool ReadLogBlock(LogBlockReader* reader, LogBlock* block);

// The line pieces of a block in order, as PlatReadLineText gives them: each
// cut at its first NUL; a CR LF becomes "\n" in the block as it is passed.
struct BlockLines {
  char* data;
  size_t size;
  size_t at = 0;     // start of the next piece
  size_t nulAt = 0;  // the first NUL at or after at, or size
};
BlockLines StartBlockLines(LogBlock* block);
// The next piece, cut at its first NUL, and its offset in the block; false
// after the last.
bool NextBlockLine(BlockLines* lines, std::string_view* line, size_t* offset);

// Fills in the analysis of a block. With everyTimedLine each timed line
// gets an event (flags 0 when nothing else marks it), so that the pass
// sees the time of each: the days of --from/--to can end at any line.
void AnalyseLogBlock(LogBlock* block, bool everyTimedLine = false);

// A timed line: ":" at columns 2 and 5.
inline bool IsTimedLine(std::string_view line) {
  return line.size() > 5 && line[2] == ':' && line[5] == ':';
}
// A date line: the separator 0xC4 at columns 0 and 9.
inline bool IsDateLine(std::string_view line) {
  return line.size() > 9 && static_cast<unsigned char>(line[0]) == 0xC4 &&
         static_cast<unsigned char>(line[9]) == 0xC4;
}
// Where the message of a timed line starts.
constexpr size_t kMessageColumn = 10;
// The message of a timed line: the text from kMessageColumn on, empty when
// the line is that short.
inline std::string_view MessageOf(std::string_view line) {
  return line.size() > kMessageColumn ? line.substr(kMessageColumn)
                                      : std::string_view();
}
// The time stamp of a timed line: its first eight characters, without the
// line end of a line that short.
inline std::string_view TimeStampOf(std::string_view line) {
  std::string_view stamp = line.substr(0, 8);
  if (!stamp.empty() && stamp.back() == '\n') stamp.remove_suffix(1);
  return stamp;
}

#endif  // KORVATH_SCAN_LOG_BLOCKS_H_
