// What the processor and the compiler give beyond the language: byte order,
// cache hints and stores that bypass the cache. Inline, for the pass's
// inner loops; each falls back to plain code where the processor has none.
#ifndef KORVATH_PLATFORM_CPU_H_
#define KORVATH_PLATFORM_CPU_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The eight bytes at data as a number whose highest byte is the first.
inline uint64_t PlatLoadBigEndian64(const char* data) {
  uint64_t value;
  std::memcpy(&value, data, sizeof value);
  if constexpr (std::endian::native == std::endian::little) {
    value = __builtin_bswap64(value);
  }
  return value;
}

// Stores value at data, its highest byte first.
inline void PlatStoreBigEndian64(char* data, uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    value = __builtin_bswap64(value);
  }
  std::memcpy(data, &value, sizeof value);
}

// Asks for the cache line of address to be read soon.
inline void PlatPrefetch(const void* address) { __builtin_prefetch(address); }
// Asks for the cache line of address to be written soon.
inline void PlatPrefetchForWrite(const void* address) {
  __builtin_prefetch(address, 1);
}

// Copies size bytes (a multiple of 16; to aligned to 16) with stores that
// bypass the cache where the processor has them; PlatStreamFence makes them
// visible to other threads.
inline void PlatStreamCopy(void* to, const void* from, size_t size) {
#ifdef __SSE2__
  const auto* in = static_cast<const __m128i*>(from);
  auto* out = static_cast<__m128i*>(to);
  for (size_t i = 0; i < size / 16; ++i) {
    _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
  }
#else
  std::memcpy(to, from, size);
#endif
}
// Stores the eight bytes of value at to (aligned to 8) past the cache where
// the processor can; PlatStreamFence makes them visible to other threads.
inline void PlatStreamStore64(void* to, uint64_t value) {
#if defined(__SSE2__) && defined(__x86_64__)
  _mm_stream_si64(static_cast<long long*>(to), static_cast<long long>(value));
#else
  std::memcpy(to, &value, sizeof value);
#endif
}
inline void PlatStreamFence() {
#ifdef __SSE2__
  _mm_sfence();
#endif
}

// The bytes among the sixteen at data that equal c, as bit i for data[i].
inline uint32_t PlatBytesEqual16(const char* data, char c) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= uint32_t{data[i] == c} << i;
  return mask;
#endif
}

// The bytes among the sixteen at data that are at most c, compared as
// unsigned bytes, as bit i for data[i].
inline uint32_t PlatBytesAtMost16(const char* data, unsigned char c) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(c));
  return static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes)));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) {
    mask |= uint32_t{static_cast<unsigned char>(data[i]) <= c} << i;
  }
  return mask;
#endif
}

// The first size (below 16) of the sixteen bytes at from into to, and a
// terminator after them, the bytes past it left: read and written as one
// store of sixteen, so that a load of the sixteen that comes after it is
// served from the store, which the two overlapping stores and the
// terminator of a short copy would keep waiting.
inline void PlatCopyTerminated16(char* to, const char* from, size_t size) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                       12, 13, 14, 15);
  const __m128i count = _mm_set1_epi8(static_cast<char>(size));
  const __m128i copied = _mm_cmplt_epi8(places, count);
  const __m128i left = _mm_cmpgt_epi8(places, count);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_or_si128(_mm_and_si128(bytes, copied),
                                _mm_and_si128(before, left)));
#else
  std::memmove(to, from, size);
  to[size] = '\0';
#endif
}

// The sixteen bytes at from into to (which may be from), the letters a to
// z among the first count of them upper-cased.
inline void PlatUpperCaseFirst16(const char* from, size_t count, char* to) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // Bytes from 0x80 on compare as negative, below 'a'.
  const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)));
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                       12, 13, 14, 15);
  const __m128i kept = _mm_cmplt_epi8(
      places, _mm_set1_epi8(static_cast<char>(count < 16 ? count : 16)));
  const __m128i flip =
      _mm_and_si128(_mm_and_si128(lower, kept), _mm_set1_epi8(0x20));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_xor_si128(bytes, flip));
#else
  char bytes[16];
  std::memcpy(bytes, from, sizeof bytes);
  for (size_t i = 0; i < 16; ++i) {
    const bool lower = i < count && bytes[i] >= 'a' && bytes[i] <= 'z';
    to[i] = lower ? static_cast<char>(bytes[i] - 'a' + 'A') : bytes[i];
  }
#endif
}

#endif  // KORVATH_PLATFORM_CPU_H_
