// The vector searches of simd_bytes.h. The bodies for AVX2, SSSE3 and SSE2
// are compiled for their instruction set alone (a target attribute), so the
// program runs on any processor of its architecture and takes the best at
// start-up. The SSE bodies mark 64 bytes a call, the AVX2 one the whole
// block with its tables in registers; the last bytes, fewer than kReach,
// are copied into a buffer with room for the loads, so that no load reads
// past the data.
#include "platform/simd_bytes.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVATH_SIMD_X86 1
#endif

namespace {

// Bytes from a word's first that a vector body reads: the word and, for the
// later bytes of a start, the 32 after it (the AVX2 walk takes their high
// nibbles whole, and keeps them for the next word).
constexpr size_t kReach = 64 + 32;

// Whether the start bytes of a text of the tables may stand at data[at].
bool MayStartAt(const char* data, size_t size, const PlatStartTables& tables,
                size_t at) {
  unsigned groups = 0xFF;
  for (size_t k = 0; k < tables.bytes; ++k) {
    if (at + k >= size) return false;
    auto byte = static_cast<unsigned char>(data[at + k]);
    groups &= tables.low[k][byte & 15] & tables.high[k][byte >> 4];
  }
  return groups != 0;
}

// The marks one byte at a time: the portable level; true when a NUL is
// marked.
bool MarkPortable(const char* data, size_t size, const PlatStartTables* tables,
                  PlatBlockMarks marks) {
  uint64_t anyNul = 0;
  for (size_t at = 0, word = 0; at < size; at += 64, ++word) {
    size_t end = size - at < 64 ? size - at : 64;
    uint64_t ends = 0;
    uint64_t zeros = 0;
    uint64_t starts = 0;
    for (size_t i = 0; i < end; ++i) {
      ends |= static_cast<uint64_t>(data[at + i] == '\n') << i;
      zeros |= static_cast<uint64_t>(data[at + i] == '\0') << i;
      if (tables != nullptr) {
        starts |= static_cast<uint64_t>(MayStartAt(data, size, *tables, at + i))
                  << i;
      }
    }
    marks.lineEnds[word] = ends;
    marks.nuls[word] = zeros;
    anyNul |= zeros;
    if (tables != nullptr) marks.starts[word] = starts;
  }
  return anyNul != 0;
}

#ifdef KORVATH_SIMD_X86

// A vector walk: marks the words from the first on while the kReach bytes
// from each lie in the data, and returns how many it marked; the words of
// NULs it marks are or-ed into nulsSeen.
using MarkBlock = size_t (*)(const char* data, size_t size,
                             const PlatStartTables* tables,
                             PlatBlockMarks marks, uint64_t* nulsSeen);

// The bits of word `word` for the places below end.
uint64_t BitsBelow(size_t end, size_t word) {
  if (end >= 64 * (word + 1)) return ~uint64_t{0};
  if (end <= 64 * word) return 0;
  return (uint64_t{1} << (end - 64 * word)) - 1;
}

// The marks with a vector walk, its last words too: the bytes it left are
// copied into a buffer of zeros long enough for its loads, walked there,
// and the marks the zeros make are cleared (the line ends and NULs past the
// data, the starts whose bytes run past it). True when a NUL is marked.
bool MarkWith(MarkBlock walk, const char* data, size_t size,
              const PlatStartTables* tables, PlatBlockMarks marks) {
  uint64_t nulsSeen = 0;
  const size_t word = walk(data, size, tables, marks, &nulsSeen);
  const size_t rest = size - word * 64;  // below kReach
  if (rest == 0) return nulsSeen != 0;
  char tail[64 + kReach] = {};
  std::memcpy(tail, data + word * 64, rest);
  uint64_t ends[2] = {};
  uint64_t zeros[2] = {};
  uint64_t starts[2] = {};
  uint64_t tailNuls = 0;  // the padding's among them
  walk(tail, sizeof tail, tables, {ends, zeros, starts}, &tailNuls);
  size_t startsEnd = 0;
  if (tables != nullptr) {
    const size_t later = tables->bytes > 0 ? tables->bytes - 1 : 0;
    startsEnd = rest > later ? rest - later : 0;
  }
  for (size_t w = 0; w < PlatMarkWords(rest); ++w) {
    marks.lineEnds[word + w] = ends[w] & BitsBelow(rest, w);
    marks.nuls[word + w] = zeros[w] & BitsBelow(rest, w);
    nulsSeen |= marks.nuls[word + w];
    if (tables != nullptr) {
      marks.starts[word + w] = starts[w] & BitsBelow(startsEnd, w);
    }
  }
  return nulsSeen != 0;
}

// The SSE bodies: each marks the 64 bytes at `at` into word `word`.
using MarkWord = void (*)(const char* at, size_t word,
                          const PlatStartTables* tables, PlatBlockMarks marks);

// The walk of a body.
template <MarkWord kMarkWord>
size_t MarkWords(const char* data, size_t size, const PlatStartTables* tables,
                 PlatBlockMarks marks, uint64_t* nulsSeen) {
  size_t word = 0;
  for (; word * 64 + kReach <= size; ++word) {
    kMarkWord(data + word * 64, word, tables, marks);
    *nulsSeen |= marks.nuls[word];
  }
  return word;
}

// The bits of 16 bytes as a part of a word.
inline uint64_t Bits16(int mask, size_t part) {
  return static_cast<uint64_t>(static_cast<uint16_t>(mask)) << (16 * part);
}

__attribute__((target("sse2"))) inline __m128i Load16(const char* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}

// The line ends and NULs of 16 bytes into part `part` of their words.
__attribute__((target("sse2"))) inline void MarkPart16(__m128i v, size_t part,
                                                       uint64_t* ends,
                                                       uint64_t* zeros) {
  *ends |= Bits16(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                  part);
  *zeros |= Bits16(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())), part);
}

// SSE2 has no byte shuffle: the starts are marked one byte at a time.
__attribute__((target("sse2"))) void MarkWordSse2(
    const char* at, size_t word, const PlatStartTables* tables,
    PlatBlockMarks marks) {
  uint64_t ends = 0;
  uint64_t zeros = 0;
  for (size_t part = 0; part < 4; ++part) {
    MarkPart16(Load16(at + 16 * part), part, &ends, &zeros);
  }
  marks.lineEnds[word] = ends;
  marks.nuls[word] = zeros;
  if (tables == nullptr) return;
  uint64_t starts = 0;
  for (size_t i = 0; i < 64; ++i) {
    starts |= static_cast<uint64_t>(MayStartAt(at, kReach, *tables, i)) << i;
  }
  marks.starts[word] = starts;
}

// Whether no text has a byte of 0x80 or more among the bytes of the tables
// (their high tables empty from 8 on). Then the bytes go to the low
// nibbles' shuffle unmasked: one of 0x80 or more looks up 0 there, which is
// its answer anyway, and the shuffle sees the low nibble of the others.
bool AsciiStarts(const PlatStartTables& tables) {
  for (size_t k = 0; k < tables.bytes; ++k) {
    for (size_t nibble = 8; nibble < 16; ++nibble) {
      if (tables.high[k][nibble] != 0) return false;
    }
  }
  return true;
}

// The groups of 16 bytes whose nibbles are in the tables of one byte.
template <bool kAscii>
__attribute__((target("ssse3"))) inline __m128i GroupsSsse3(
    __m128i v, const uint8_t* low, const uint8_t* high) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i lows = _mm_shuffle_epi8(Load16(reinterpret_cast<const char*>(low)),
                                  kAscii ? v : _mm_and_si128(v, nibble));
  __m128i highs = _mm_shuffle_epi8(
      Load16(reinterpret_cast<const char*>(high)),
      _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
  return _mm_and_si128(lows, highs);
}

template <bool kAscii>
__attribute__((target("ssse3"))) void MarkWordSsse3(
    const char* at, size_t word, const PlatStartTables* tables,
    PlatBlockMarks marks) {
  uint64_t ends = 0;
  uint64_t zeros = 0;
  uint64_t starts = 0;
  for (size_t part = 0; part < 4; ++part) {
    const char* from = at + 16 * part;
    __m128i v = Load16(from);
    MarkPart16(v, part, &ends, &zeros);
    if (tables == nullptr) continue;
    __m128i groups = GroupsSsse3<kAscii>(v, tables->low[0], tables->high[0]);
    for (size_t k = 1; k < tables->bytes; ++k) {
      groups = _mm_and_si128(groups, GroupsSsse3<kAscii>(Load16(from + k),
                                                         tables->low[k],
                                                         tables->high[k]));
    }
    starts |= Bits16(~_mm_movemask_epi8(_mm_cmpeq_epi8(groups, _mm_setzero_si128())),
                     part);
  }
  marks.lineEnds[word] = ends;
  marks.nuls[word] = zeros;
  if (tables != nullptr) marks.starts[word] = starts;
}

// The bits of 64 bytes, as two halves of 32.
__attribute__((target("avx2"))) inline uint64_t Bits64(__m256i low,
                                                       __m256i high) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high)))
             << 32;
}

__attribute__((target("avx2"))) inline __m256i Load32(const char* from) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

// The high nibbles of 32 bytes, each in the low half of its byte.
__attribute__((target("avx2"))) inline __m256i HighNibbles(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// The groups of 32 bytes v, whose high nibbles are hi, that their nibbles
// have in the tables of one byte, each table in both lanes (the shuffle
// looks up per lane of 16).
template <bool kAscii>
__attribute__((target("avx2"))) inline __m256i GroupsAvx2(__m256i v,
                                                          __m256i hi,
                                                          __m256i low,
                                                          __m256i high) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  return _mm256_and_si256(
      _mm256_shuffle_epi8(low, kAscii ? v : _mm256_and_si256(v, nibble)),
      _mm256_shuffle_epi8(high, hi));
}

// Start byte k of the 32 places at `at`, v the bytes there: the groups of
// the bytes from at + k, with their high nibbles taken from those of the
// places (hi) and of the 32 bytes after them (across: the upper lane of hi
// and the lower of those), shifted by k bytes, instead of being worked out
// again from the bytes.
// With kAnyHighFirst (for kAscii tables whose first high table lets every
// nibble below 8 through) the first byte's high nibble needs no look: the
// shuffle of the low nibbles already gives 0 for a byte of 0x80 or more.
template <int kShift, bool kAscii, bool kAnyHighFirst = false>
__attribute__((target("avx2"))) inline __m256i GroupsAtAvx2(
    const char* at, __m256i v, __m256i hi, __m256i across, __m256i low,
    __m256i high) {
  if constexpr (kShift == 0 && kAnyHighFirst) {
    static_assert(kAscii);
    return _mm256_shuffle_epi8(low, v);
  } else if constexpr (kShift == 0) {
    return GroupsAvx2<kAscii>(v, hi, low, high);
  } else {
    return GroupsAvx2<kAscii>(Load32(at + kShift),
                              _mm256_alignr_epi8(across, hi, kShift), low,
                              high);
  }
}

// The places among the 32 bytes v at `at` where no text begins, as bits:
// hi the high nibbles of v, next those of the 32 bytes after it.
template <size_t kBytes, bool kAscii, bool kAnyHighFirst>
__attribute__((target("avx2"))) inline uint32_t NoStarts32(
    const char* at, __m256i v, __m256i hi, __m256i next, const __m256i* low,
    const __m256i* high) {
  const __m256i across = _mm256_permute2x128_si256(hi, next, 0x21);
  __m256i groups = GroupsAtAvx2<0, kAscii, kAnyHighFirst>(at, v, hi, across,
                                                          low[0], high[0]);
  if constexpr (kBytes > 1) {
    groups = _mm256_and_si256(groups, GroupsAtAvx2<1, kAscii>(
                                          at, v, hi, across, low[1], high[1]));
  }
  if constexpr (kBytes > 2) {
    groups = _mm256_and_si256(groups, GroupsAtAvx2<2, kAscii>(
                                          at, v, hi, across, low[2], high[2]));
  }
  if constexpr (kBytes > 3) {
    groups = _mm256_and_si256(groups, GroupsAtAvx2<3, kAscii>(
                                          at, v, hi, across, low[3], high[3]));
  }
  static_assert(kBytes <= 4);
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(groups, _mm256_setzero_si256())));
}

// The whole block in one function, so that the tables stay in registers;
// the number of start bytes is fixed for it, so that no instruction is
// spent on the others. The high nibbles of each 32 bytes are worked out
// once: those of the 32 after a word are kept for the next.
template <size_t kBytes, bool kAscii, bool kAnyHighFirst = false>
__attribute__((target("avx2"))) size_t MarkAvx2(const char* data, size_t size,
                                                const PlatStartTables* tables,
                                                PlatBlockMarks marks,
                                                uint64_t* nulsSeen) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  __m256i low[kPlatStartBytesMax];
  __m256i high[kPlatStartBytesMax];
  for (size_t k = 0; k < kBytes; ++k) {
    low[k] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables->low[k])));
    high[k] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables->high[k])));
  }
  size_t word = 0;
  if (kReach > size) return word;
  uint64_t seen = 0;
  __m256i hiNext = HighNibbles(Load32(data));
  for (; word * 64 + kReach <= size; ++word) {
    const char* at = data + word * 64;
    __m256i v0 = Load32(at);
    __m256i v1 = Load32(at + 32);
    marks.lineEnds[word] =
        Bits64(_mm256_cmpeq_epi8(v0, lf), _mm256_cmpeq_epi8(v1, lf));
    // NULs are rare: one test for the word's 64 bytes.
    const __m256i anyNul = _mm256_cmpeq_epi8(_mm256_min_epu8(v0, v1), zero);
    const uint64_t nulBits = _mm256_testz_si256(anyNul, anyNul)
                                 ? 0
                                 : Bits64(_mm256_cmpeq_epi8(v0, zero),
                                          _mm256_cmpeq_epi8(v1, zero));
    marks.nuls[word] = nulBits;
    seen |= nulBits;
    if constexpr (kBytes == 0) {
      // Tables of no bytes let a text begin anywhere.
      if (tables != nullptr) marks.starts[word] = ~uint64_t{0};
    } else {
      const __m256i hi0 = hiNext;
      const __m256i hi1 = HighNibbles(v1);
      hiNext = HighNibbles(Load32(at + 64));
      uint64_t none = NoStarts32<kBytes, kAscii, kAnyHighFirst>(
          at, v0, hi0, hi1, low, high);
      none |= uint64_t{NoStarts32<kBytes, kAscii, kAnyHighFirst>(
                  at + 32, v1, hi1, hiNext, low, high)}
              << 32;
      marks.starts[word] = ~none;
    }
  }
  *nulsSeen |= seen;
  return word;
}

using MarkBlock = size_t (*)(const char* data, size_t size,
                             const PlatStartTables* tables,
                             PlatBlockMarks marks, uint64_t* nulsSeen);

// Whether the first high table lets every nibble below 8 through, for
// all eight groups.
bool AnyHighFirst(const PlatStartTables& tables) {
  for (size_t nibble = 0; nibble < 8; ++nibble) {
    if (tables.high[0][nibble] != 0xFF) return false;
  }
  return true;
}

// The AVX2 walk made for the tables: by their number of bytes, then
// whether they take no byte of 0x80 or more, and then whether their first
// byte's high nibble needs a look.
MarkBlock MarkAvx2For(const PlatStartTables* tables) {
  static constexpr MarkBlock kWalks[kPlatStartBytesMax + 1][3] = {
      {MarkAvx2<0, false>, MarkAvx2<0, true>, MarkAvx2<0, true>},
      {MarkAvx2<1, false>, MarkAvx2<1, true>, MarkAvx2<1, true, true>},
      {MarkAvx2<2, false>, MarkAvx2<2, true>, MarkAvx2<2, true, true>},
      {MarkAvx2<3, false>, MarkAvx2<3, true>, MarkAvx2<3, true, true>},
      {MarkAvx2<4, false>, MarkAvx2<4, true>, MarkAvx2<4, true, true>}};
  if (tables == nullptr) return kWalks[0][0];
  if (!AsciiStarts(*tables)) return kWalks[tables->bytes][0];
  return kWalks[tables->bytes][AnyHighFirst(*tables) ? 2 : 1];
}

PlatSimdLevel DetectLevel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return PlatSimdLevel::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return PlatSimdLevel::kSsse3;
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

bool PlatMarkBlock(const char* data, size_t size,
                   const PlatStartTables* tables, PlatBlockMarks marks) {
  return PlatMarkBlockAt(BestLevel, data, size, tables, marks);
}

bool PlatMarkBlockAt(PlatSimdLevel level, const char* data, size_t size,
                     const PlatStartTables* tables, PlatBlockMarks marks) {
  switch (level) {
#ifdef KORVATH_SIMD_X86
    case PlatSimdLevel::kAvx2:
      return MarkWith(MarkAvx2For(tables), data, size, tables, marks);
    case PlatSimdLevel::kSsse3:
      return MarkWith(tables != nullptr && AsciiStarts(*tables)
                          ? MarkWords<MarkWordSsse3<true>>
                          : MarkWords<MarkWordSsse3<false>>,
                      data, size, tables, marks);
    case PlatSimdLevel::kSse2:
      return MarkWith(MarkWords<MarkWordSse2>, data, size, tables, marks);
#endif
    default:
      return MarkPortable(data, size, tables, marks);
  }
}
