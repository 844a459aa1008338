// Decompression of a log's data with zlib (gzip), liblzma (xz) and libzstd
// (zstd), as LogInput reads it. Portable: the file is read with PlatRead.
#ifndef KORVATH_PLATFORM_LOG_DECOMPRESS_H_
#define KORVATH_PLATFORM_LOG_DECOMPRESS_H_

#include <cstddef>
#include <string>

struct PlatFile;

enum class LogFormat { kPlain, kGzip, kXz, kZstd };

// The longest magic that FormatOfMagic looks at.
constexpr size_t kLogMagicMax = 6;

// The format whose magic bytes begin data (size of them given; fewer than
// kLogMagicMax only when the file is that short).
LogFormat FormatOfMagic(const char* data, size_t size);

// Whether this build unpacks the format (xz and zstd need liblzma and
// libzstd, which not every system's build has).
bool CanDecompress(LogFormat format);

struct Decompressor;

// A decompressor of the given (compressed) format reading file, the first
// size bytes of which were read already and stand in read. Null when the
// library or memory refuses.
Decompressor* StartDecompressor(LogFormat format, PlatFile* file,
                                const char* read, size_t size);

// Decompresses up to room bytes into out; fewer only at the end of the data.
// At an end other than that of the last whole stream, *damage is set to what
// was wrong ("truncated gzip data"); the bytes before the damage are given.
size_t Decompress(Decompressor* decompressor, char* out, size_t room,
                  std::string* damage);

// Frees the library state and buffers (not the file); null is allowed.
void FreeDecompressor(Decompressor* decompressor);

#endif  // KORVATH_PLATFORM_LOG_DECOMPRESS_H_
