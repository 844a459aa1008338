// Marks of a block's bytes found with the widest vector instructions the
// processor has (AVX2, SSSE3, SSE2, or a portable loop), chosen when the
// program starts: in one walk over a whole block its line ends, its NULs
// and the places where the start bytes of a few short texts may stand.
#ifndef KORVATH_PLATFORM_SIMD_BYTES_H_
#define KORVATH_PLATFORM_SIMD_BYTES_H_

#include <cstddef>
#include <cstdint>

enum class PlatSimdLevel { kPortable, kSse2, kSsse3, kAvx2 };

// The level the marks use: the best the processor has, found at start-up.
PlatSimdLevel PlatSimdBest();
// Whether the processor can run the level (tests run every one it can).
bool PlatSimdSupported(PlatSimdLevel level);

// Words of marks for size bytes: one bit a byte, 64 bytes a word.
constexpr size_t PlatMarkWords(size_t size) { return (size + 63) / 64; }

// Where a few bytes of texts (their start bytes, which the caller picks)
// may stand, by their nibbles: the texts are put in up to eight groups,
// and start byte k of a text of group g has bit g set in low[k][its low
// nibble] and in high[k][its high nibble]. A place is marked where, for
// one group, the `bytes` bytes from it all have the group's bit in both
// their tables.
constexpr size_t kPlatStartBytesMax = 4;
struct PlatStartTables {
  size_t bytes = 0;  // 1 .. kPlatStartBytesMax
  uint8_t low[kPlatStartBytesMax][16] = {};
  uint8_t high[kPlatStartBytesMax][16] = {};
};

// The marks of data[0, size), each array of PlatMarkWords(size) words, bit i
// of word w for data[64 * w + i], the bits past size 0: lineEnds where the
// byte is "\n", nuls where it is NUL, and starts (with tables given) where
// the start bytes of a text of the tables may stand, the bytes past size
// matching none.
// True when a NUL is marked: a block without one (nearly every block)
// needs no look at its words of NULs.
struct PlatBlockMarks {
  uint64_t* lineEnds;
  uint64_t* nuls;
  uint64_t* starts;  // null: not marked
};
bool PlatMarkBlock(const char* data, size_t size,
                   const PlatStartTables* tables, PlatBlockMarks marks);
// The same with the given level, which the processor must support. The
// starts need SSSE3 at least: below it they are marked one byte at a time.
bool PlatMarkBlockAt(PlatSimdLevel level, const char* data, size_t size,
                     const PlatStartTables* tables, PlatBlockMarks marks);

#endif  // KORVATH_PLATFORM_SIMD_BYTES_H_
