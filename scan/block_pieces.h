// The line pieces of a block found from the marks of its line ends and NULs
// (PlatMarkBlock), made for the whole block in one walk: the pieces and
// the cuts at NUL of NextBlockLine, without a search for each line.
#ifndef KORVATH_SCAN_BLOCK_PIECES_H_
#define KORVATH_SCAN_BLOCK_PIECES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/simd_bytes.h"

// The first marked byte at or after from, or size when none is marked.
inline size_t NextMarkedByte(const uint64_t* marks, size_t from, size_t size) {
  if (from >= size) return size;
  size_t word = from / 64;
  const size_t words = PlatMarkWords(size);
  uint64_t bits = marks[word] & (~uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++word == words) return size;
    bits = marks[word];
  }
  return word * 64 + static_cast<size_t>(std::countr_zero(bits));
}

// The next piece at data[at], under the rules of PlatCutLinePiece, where
// lineEnd is the first line end at or after at (size when there is none):
// gives its size and moves at past it.
inline size_t CutPieceAt(char* data, size_t size, size_t lineEnd,
                         size_t* at) {
  size_t start = *at;
  size_t piece;
  size_t consumed;
  // A piece of kLinePieceMax characters may still end in CR LF, so the line
  // end counts up to one byte past a piece.
  if (lineEnd < size && lineEnd - start <= kLinePieceMax) {
    if (lineEnd > start && data[lineEnd - 1] == '\r') {
      data[lineEnd - 1] = '\n';
      piece = lineEnd - start;
      consumed = piece + 1;
    } else if (lineEnd - start < kLinePieceMax) {
      piece = lineEnd - start + 1;
      consumed = piece;
    } else {
      piece = kLinePieceMax;
      consumed = piece;
    }
  } else {
    piece = size - start < kLinePieceMax ? size - start : kLinePieceMax;
    consumed = piece;
  }
  *at = start + consumed;
  return piece;
}

// The pieces of data[0, size) in order, as NextBlockLine gives them, one
// at a time: a CR LF becomes "\n" in data, each piece is cut at its first
// NUL. lineEnds and nuls are the marks of data. The line ends are taken
// from the marks in order: a line shorter than a piece, without a NUL, is
// the bytes up to its end; the others go through CutPieceAt. A cursor
// rather than a walk that calls back, so that the analysis of a block keeps
// its own state and this one in registers from line to line: a callback's
// captures, reached from the cut of the rare long line too, had to stay in
// memory and were loaded and stored again for every line.
class BlockPieceCursor {
 public:
  // Where the cursor stands. Public, so that a walk that takes the common
  // line itself (the block analysis) can keep it in registers and hand it
  // back for the others.
  struct Position {
    size_t word = 0;
    uint64_t bits = 0;  // the line ends of word not yet taken
    size_t nulAt = 0;   // the first NUL at or after at, or size
    size_t at = 0;      // start of the next piece
  };

  // anyNul false says that no NUL is marked (as PlatMarkBlock tells), so
  // that the words of NULs needn't be searched for the first.
  BlockPieceCursor(char* data, size_t size, const uint64_t* lineEnds,
                   const uint64_t* nuls, bool anyNul = true)
      : data_(data),
        size_(size),
        lineEnds_(lineEnds),
        nuls_(nuls),
        words_(PlatMarkWords(size)) {
    position.bits = size > 0 ? lineEnds[0] : 0;
    position.nulAt = anyNul ? NextMarkedByte(nuls, 0, size) : size;
  }

  // The next piece and its offset in data; false after the last.
  bool Next(std::string_view* line, size_t* offset) {
    Position& p = position;
    for (;;) {
      while (p.bits == 0) {
        if (++p.word >= words_) {
          // After the last line end: the pieces up to the end of data.
          if (p.at >= size_) return false;
          Cut(size_, line, offset);
          return true;
        }
        p.bits = lineEnds_[p.word];
      }
      size_t lineEnd =
          p.word * 64 + static_cast<size_t>(std::countr_zero(p.bits));
      if (lineEnd - p.at + 1 >= kLinePieceMax || p.nulAt <= lineEnd)
          [[unlikely]] {
        // A line end that the cut pieces passed is dropped; towards any
        // other the pieces are cut one a call, and the line end is taken
        // with the piece that holds it.
        if (lineEnd < p.at) {
          p.bits &= p.bits - 1;
          continue;
        }
        Cut(lineEnd, line, offset);
        if (p.at > lineEnd) p.bits &= p.bits - 1;
        return true;
      }
      p.bits &= p.bits - 1;
      size_t piece = lineEnd - p.at + 1;
      if (lineEnd > p.at && data_[lineEnd - 1] == '\r') {
        data_[lineEnd - 1] = '\n';
        --piece;
      }
      *line = std::string_view(data_ + p.at, piece);
      *offset = p.at;
      p.at = lineEnd + 1;
      return true;
    }
  }

  char* data() const { return data_; }
  const uint64_t* lineEnds() const { return lineEnds_; }
  size_t words() const { return words_; }

  Position position;

 private:
  // The next piece at position.at through CutPieceAt, where lineEnd is the
  // first line end at or after it (size_ when there is none).
  void Cut(size_t lineEnd, std::string_view* line, size_t* offset) {
    Position& p = position;
    size_t start = p.at;
    size_t piece = CutPieceAt(data_, size_, lineEnd, &p.at);
    size_t cut = p.nulAt < start + piece ? p.nulAt - start : piece;
    *line = std::string_view(data_ + start, cut);
    *offset = start;
    if (p.nulAt < p.at) p.nulAt = NextMarkedByte(nuls_, p.at, size_);
  }

  char* data_;
  size_t size_;
  const uint64_t* lineEnds_;
  const uint64_t* nuls_;
  size_t words_;
};

// Calls take(line, offset) for every piece of data[0, size) in order, as
// BlockPieceCursor gives them: the walk the tests take the pieces with.
template <typename Take>
void WalkBlockPieces(char* data, size_t size, const uint64_t* lineEnds,
                     const uint64_t* nuls, Take&& take) {
  BlockPieceCursor pieces(data, size, lineEnds, nuls);
  std::string_view line;
  size_t offset = 0;
  while (pieces.Next(&line, &offset)) take(line, offset);
}

#endif  // KORVATH_SCAN_BLOCK_PIECES_H_
