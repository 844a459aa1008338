// Marks of a block's bytes found with the widest vector instructions the
// processor has (AVX2, SSE2, or a portable loop), chosen when the program
// starts: the line ends and NULs of a whole block in one walk.
#ifndef KORVATH_PLATFORM_SIMD_BYTES_H_
#define KORVATH_PLATFORM_SIMD_BYTES_H_

#include <cstddef>
#include <cstdint>

enum class PlatSimdLevel { kPortable, kSse2, kAvx2 };

// The level the marks use: the best the processor has, found at start-up.
PlatSimdLevel PlatSimdBest();
// Whether the processor can run the level (tests run every one it can).
bool PlatSimdSupported(PlatSimdLevel level);

// Words of marks for size bytes: one bit a byte, 64 bytes a word.
constexpr size_t PlatMarkWords(size_t size) { return (size + 63) / 64; }

// Bit i of word w of lineEnds is set where data[64 * w + i] is "\n", of nuls
// where it is NUL; the bits past size are 0. Each array holds
// PlatMarkWords(size) words.
void PlatMarkLineEnds(const char* data, size_t size, uint64_t* lineEnds,
                      uint64_t* nuls);
// The same with the given level, which the processor must support.
void PlatMarkLineEndsAt(PlatSimdLevel level, const char* data, size_t size,
                        uint64_t* lineEnds, uint64_t* nuls);

#endif  // KORVATH_PLATFORM_SIMD_BYTES_H_
