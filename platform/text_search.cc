// The byte searches of text in memory, and the cut of DOS text into line
// pieces that they serve.
#include "platform/text_search.h"

#include <cstring>

#include "platform/platform.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The place of the first byte of data[from, size) that is c, or size.
size_t FindByte(const char* data, size_t from, size_t size, char c) {
  const void* found = std::memchr(data + from, c, size - from);
  return found == nullptr ? size
                          : static_cast<size_t>(
                                static_cast<const char*>(found) - data);
}

}  // namespace

// Sixteen bytes a step where SSE2 is there (every x86-64 has it), then
// eight, without the call of memchr, which costs as much as the search on a
// line of a log.
const char* PlatFindLineEnd(const char* data, size_t size) {
  if constexpr (std::endian::native != std::endian::little) {
    return static_cast<const char*>(std::memchr(data, '\n', size));
  }
  size_t at = 0;
#ifdef __SSE2__
  const __m128i lineEnds = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    unsigned found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineEnds)));
    if (found != 0) return data + at + std::countr_zero(found);
  }
#endif
  constexpr uint64_t kLineEnds = 0x0101010101010101u * '\n';
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    // 0 in each byte that is "\n"
    size_t found = PlatFirstZeroByte(word ^ kLineEnds);
    if (found < 8) return data + at + found;
  }
  for (; at < size; ++at) {
    if (data[at] == '\n') return data + at;
  }
  return nullptr;
}

// Byte by byte from the end: the callers search blocks of log lines, whose
// last line end lies within a line of the end (save in a block that holds
// one line longer than itself).
const char* PlatFindLastLineEnd(const char* data, size_t size) {
  for (size_t at = size; at > 0; --at) {
    if (data[at - 1] == '\n') return data + at - 1;
  }
  return nullptr;
}

size_t PlatFindNul(const char* data, size_t from, size_t size) {
  return FindByte(data, from, size, '\0');
}

size_t PlatTextBeforeCtrlZ(const char* data, size_t size) {
  return FindByte(data, 0, size, kPlatCtrlZ);
}

// Beside the line-end search, which the compiler inlines here: the cut is
// made once for every line of the log.
PlatPiece PlatCutLinePiece(char* start, size_t available) {
  // A piece of kLinePieceMax characters may still end in CR LF, so one byte
  // more is searched for the line end.
  size_t window = available < kLinePieceMax + 1 ? available : kLinePieceMax + 1;
  const char* lf = PlatFindLineEnd(start, window);
  if (lf != nullptr && lf > start && lf[-1] == '\r') {
    size_t size = static_cast<size_t>(lf - start);
    start[size - 1] = '\n';  // CR LF becomes one line end, in place
    return {size, size + 1};
  }
  if (lf != nullptr && lf - start < static_cast<ptrdiff_t>(kLinePieceMax)) {
    size_t size = static_cast<size_t>(lf - start) + 1;
    return {size, size};
  }
  size_t size = available < kLinePieceMax ? available : kLinePieceMax;
  return {size, size};
}
