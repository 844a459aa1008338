// The vector searches of simd_bytes.h. The AVX2 and SSE2 bodies are compiled
// for their instruction set alone (a target attribute), so the program runs
// on any processor of its architecture and takes the best at start-up.
#include "platform/simd_bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVATH_SIMD_X86 1
#endif

#include <cstring>

namespace {

// The marks of the bytes from word `word` on, one byte at a time: the
// portable level, and the tail of the vector ones.
void MarkPortable(const char* data, size_t size, size_t word,
                  uint64_t* lineEnds, uint64_t* nuls) {
  for (size_t at = word * 64; at < size; at += 64, ++word) {
    size_t end = size - at < 64 ? size - at : 64;
    uint64_t ends = 0;
    uint64_t zeros = 0;
    for (size_t i = 0; i < end; ++i) {
      ends |= static_cast<uint64_t>(data[at + i] == '\n') << i;
      zeros |= static_cast<uint64_t>(data[at + i] == '\0') << i;
    }
    lineEnds[word] = ends;
    nuls[word] = zeros;
  }
}

#ifdef KORVATH_SIMD_X86

__attribute__((target("sse2"))) void MarkSse2(const char* data, size_t size,
                                              uint64_t* lineEnds,
                                              uint64_t* nuls) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  size_t word = 0;
  for (; word * 64 + 64 <= size; ++word) {
    uint64_t ends = 0;
    uint64_t zeros = 0;
    for (size_t part = 0; part < 4; ++part) {
      __m128i bytes = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(data + word * 64 + part * 16));
      ends |= static_cast<uint64_t>(static_cast<uint32_t>(
                  _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
              << (part * 16);
      zeros |= static_cast<uint64_t>(static_cast<uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))))
               << (part * 16);
    }
    lineEnds[word] = ends;
    nuls[word] = zeros;
  }
  MarkPortable(data, size, word, lineEnds, nuls);
}

// The marks of 64 bytes, as two halves of 32.
__attribute__((target("avx2"))) inline uint64_t Mask64(__m256i low,
                                                       __m256i high,
                                                       __m256i of) {
  return static_cast<uint64_t>(static_cast<uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(low, of)))) |
         static_cast<uint64_t>(static_cast<uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(high, of))))
             << 32;
}

__attribute__((target("avx2"))) void MarkAvx2(const char* data, size_t size,
                                              uint64_t* lineEnds,
                                              uint64_t* nuls) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  size_t word = 0;
  for (; word * 64 + 64 <= size; ++word) {
    const char* at = data + word * 64;
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    lineEnds[word] = Mask64(low, high, lf);
    nuls[word] = Mask64(low, high, zero);
  }
  MarkPortable(data, size, word, lineEnds, nuls);
}

PlatSimdLevel DetectLevel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PlatSimdLevel::kAvx2;
  if (__builtin_cpu_supports("sse2")) return PlatSimdLevel::kSse2;
  return PlatSimdLevel::kPortable;
}

#else

PlatSimdLevel DetectLevel() { return PlatSimdLevel::kPortable; }

#endif

const PlatSimdLevel BestLevel = DetectLevel();

}  // namespace

PlatSimdLevel PlatSimdBest() { return BestLevel; }

bool PlatSimdSupported(PlatSimdLevel level) {
  return static_cast<int>(level) <= static_cast<int>(BestLevel);
}

void PlatMarkLineEnds(const char* data, size_t size, uint64_t* lineEnds,
                      uint64_t* nuls) {
  PlatMarkLineEndsAt(BestLevel, data, size, lineEnds, nuls);
}

void PlatMarkLineEndsAt(PlatSimdLevel level, const char* data, size_t size,
                        uint64_t* lineEnds, uint64_t* nuls) {
  switch (level) {
#ifdef KORVATH_SIMD_X86
    case PlatSimdLevel::kAvx2:
      MarkAvx2(data, size, lineEnds, nuls);
      return;
    case PlatSimdLevel::kSse2:
      MarkSse2(data, size, lineEnds, nuls);
      return;
#endif
    default:
      MarkPortable(data, size, 0, lineEnds, nuls);
      return;
  }
}
