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

// Calls take(line, offset) for every piece of data[0, size) in order, as
// NextBlockLine gives it: a CR LF becomes "\n" in data, each piece is cut
// at its first NUL. lineEnds and nuls are the marks of data. The line ends
// are taken from the marks in order: a line shorter than a piece, without
// a NUL, is the bytes up to its end; the others go through CutPieceAt.
template <typename Take>
void WalkBlockPieces(char* data, size_t size, const uint64_t* lineEnds,
                     const uint64_t* nuls, Take&& take) {
  size_t nulAt = NextMarkedByte(nuls, 0, size);
  size_t at = 0;
  // Pieces up to and including the one that ends at lineEnd.
  auto cutThrough = [&](size_t lineEnd) {
    while (at < size && at <= lineEnd) {
      size_t start = at;
      size_t piece = CutPieceAt(data, size, lineEnd, &at);
      size_t line = nulAt < start + piece ? nulAt - start : piece;
      take(std::string_view(data + start, line), start);
      if (nulAt < at) nulAt = NextMarkedByte(nuls, at, size);
    }
  };
  const size_t words = PlatMarkWords(size);
  for (size_t word = 0; word < words; ++word) {
    for (uint64_t bits = lineEnds[word]; bits != 0; bits &= bits - 1) {
      size_t lineEnd = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (lineEnd - at + 1 >= kLinePieceMax || nulAt <= lineEnd) {
        cutThrough(lineEnd);
        continue;
      }
      size_t piece = lineEnd - at + 1;
      if (lineEnd > at && data[lineEnd - 1] == '\r') {
        data[lineEnd - 1] = '\n';
        --piece;
      }
      take(std::string_view(data + at, piece), at);
      at = lineEnd + 1;
    }
  }
  cutThrough(size);
}

#endif  // KORVATH_SCAN_BLOCK_PIECES_H_
