// Decompression of gzip, xz and zstd logs: each library driven as a stream
// over the file's bytes, concatenated streams read whole, and an end before
// the last stream is complete told apart from the end of the data.
#include "platform/log_decompress.h"

#include <zlib.h>
// Builds whose system gives no liblzma and libzstd (the Windows one) read
// gzip logs only; CMake says which.
#if KORVATH_XZ_ZSTD
#include <lzma.h>
#include <zstd.h>
#endif

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/platform.h"

namespace {

// Large reads of the compressed file keep the system's calls rare.
constexpr size_t kCompressedBufferSize = 128 * 1024;

constexpr unsigned char kGzipMagic[] = {0x1F, 0x8B};
constexpr unsigned char kXzMagic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr unsigned char kZstdMagic[] = {0x28, 0xB5, 0x2F, 0xFD};
static_assert(sizeof kXzMagic <= kLogMagicMax);

template <size_t kSize>
bool BeginsWith(const char* data, size_t size, const unsigned char (&magic)[kSize]) {
  return size >= kSize && std::memcmp(data, magic, kSize) == 0;
}

}  // namespace

struct Decompressor {
  LogFormat format = LogFormat::kPlain;
  PlatFile* file = nullptr;
  std::unique_ptr<char[]> in{new char[kCompressedBufferSize]};
  size_t inBegin = 0;
  size_t inEnd = 0;
  bool fileEnded = false;
  bool ended = false;  // the data has ended; every later call gives 0
  z_stream gzip{};
  bool gzipReady = false;
#if KORVATH_XZ_ZSTD
  lzma_stream xz = LZMA_STREAM_INIT;
  bool xzReady = false;
  ZSTD_DStream* zstd = nullptr;
  size_t zstdLast = 0;  // the last result: 0 when a frame just ended
#endif
};

namespace {

// Refills the compressed buffer once it is used up.
void Refill(Decompressor* d) {
  if (d->inBegin < d->inEnd || d->fileEnded) return;
  d->inBegin = 0;
  d->inEnd = PlatRead(d->file, d->in.get(), kCompressedBufferSize);
  if (d->inEnd == 0) d->fileEnded = true;
}

bool InputLeft(const Decompressor* d) { return d->inBegin < d->inEnd; }

// zlib and liblzma streams name their buffers alike (with types of their
// own): the unread compressed bytes and the room left in out are handed
// in, and what the library took and gave is taken back.
template <typename Stream>
void HandBuffers(Stream* stream, Decompressor* d, char* out, size_t room,
                 size_t done) {
  using InByte = std::remove_pointer_t<decltype(stream->next_in)>;
  using OutByte = std::remove_pointer_t<decltype(stream->next_out)>;
  using InSize = decltype(stream->avail_in);
  using OutSize = decltype(stream->avail_out);
  stream->next_in = reinterpret_cast<InByte*>(d->in.get() + d->inBegin);
  stream->avail_in = static_cast<InSize>(d->inEnd - d->inBegin);
  stream->next_out = reinterpret_cast<OutByte*>(out + done);
  stream->avail_out = static_cast<OutSize>(room - done);
}
// The bytes of out filled so far.
template <typename Stream>
size_t TakeBuffers(const Stream& stream, Decompressor* d, size_t room) {
  d->inBegin = d->inEnd - stream.avail_in;
  return room - stream.avail_out;
}

void Damage(Decompressor* d, std::string* damage, const char* what,
            const char* detail) {
  *damage = what;
  if (detail != nullptr && *detail != '\0') {
    *damage += " (";
    *damage += detail;
    *damage += ")";
  }
  d->ended = true;
}

// Each step below is one call of its library on the compressed bytes at
// hand and the room left after done bytes of out; it gives the bytes of
// out filled after it, and sets d->ended at the end of the data.

// gzip members follow each other as `cat a.gz b.gz` leaves them: after the
// end of one, any further byte starts the next, so that bytes that are no
// member are reported, not dropped.
size_t GzipStep(Decompressor* d, char* out, size_t room, size_t done,
                std::string* damage) {
  z_stream& z = d->gzip;
  HandBuffers(&z, d, out, room, done);
  int result = inflate(&z, Z_NO_FLUSH);
  done = TakeBuffers(z, d, room);
  if (result == Z_STREAM_END) {
    Refill(d);
    if (!InputLeft(d)) {
      d->ended = true;
    } else if (inflateReset(&z) != Z_OK) {
      Damage(d, damage, "corrupt gzip data", z.msg);
    }
  } else if (result == Z_BUF_ERROR && !InputLeft(d) && d->fileEnded) {
    Damage(d, damage, "truncated gzip data", nullptr);
  } else if (result != Z_OK && result != Z_BUF_ERROR) {
    Damage(d, damage, "corrupt gzip data", z.msg);
  }
  return done;
}

#if KORVATH_XZ_ZSTD
const char* XzProblem(lzma_ret result) {
  switch (result) {
    case LZMA_MEM_ERROR: return "out of memory";
    case LZMA_FORMAT_ERROR: return "not xz data";
    case LZMA_OPTIONS_ERROR: return "unsupported options";
    case LZMA_DATA_ERROR: return "compressed data is corrupt";
    default: return nullptr;
  }
}

// Concatenated xz streams are read whole by the decoder itself.
size_t XzStep(Decompressor* d, char* out, size_t room, size_t done,
              std::string* damage) {
  lzma_stream& x = d->xz;
  HandBuffers(&x, d, out, room, done);
  lzma_ret result = lzma_code(&x, d->fileEnded ? LZMA_FINISH : LZMA_RUN);
  done = TakeBuffers(x, d, room);
  if (result == LZMA_STREAM_END) {
    d->ended = true;
  } else if (result == LZMA_BUF_ERROR) {
    Damage(d, damage, "truncated xz data", nullptr);
  } else if (result != LZMA_OK) {
    Damage(d, damage, "corrupt xz data", XzProblem(result));
  }
  return done;
}

// zstd frames follow each other in one stream; the data ends well only
// right after a frame's end.
size_t ZstdStep(Decompressor* d, char* out, size_t room, size_t done,
                std::string* damage) {
  ZSTD_inBuffer in{d->in.get() + d->inBegin, d->inEnd - d->inBegin, 0};
  ZSTD_outBuffer outBuffer{out + done, room - done, 0};
  size_t result = ZSTD_decompressStream(d->zstd, &outBuffer, &in);
  d->inBegin += in.pos;
  done += outBuffer.pos;
  if (ZSTD_isError(result)) {
    Damage(d, damage, "corrupt zstd data", ZSTD_getErrorName(result));
  } else if (in.pos != 0 || outBuffer.pos != 0) {
    d->zstdLast = result;
  } else if (!InputLeft(d) && d->fileEnded) {
    // A call that moves nothing after the last byte: past a frame's end
    // the library already asks for the next frame's header.
    if (d->zstdLast != 0) {
      Damage(d, damage, "truncated zstd data", nullptr);
    } else {
      d->ended = true;
    }
  }
  return done;
}

#endif  // KORVATH_XZ_ZSTD

}  // namespace

bool CanDecompress(LogFormat format) {
#if KORVATH_XZ_ZSTD
  return format != LogFormat::kPlain;
#else
  return format == LogFormat::kGzip;
#endif
}

LogFormat FormatOfMagic(const char* data, size_t size) {
  if (BeginsWith(data, size, kGzipMagic)) return LogFormat::kGzip;
  if (BeginsWith(data, size, kXzMagic)) return LogFormat::kXz;
  if (BeginsWith(data, size, kZstdMagic)) return LogFormat::kZstd;
  return LogFormat::kPlain;
}

Decompressor* StartDecompressor(LogFormat format, PlatFile* file,
                                const char* read, size_t size) {
  std::unique_ptr<Decompressor> d(new (std::nothrow) Decompressor);
  if (d == nullptr || size > kCompressedBufferSize) return nullptr;
  d->format = format;
  d->file = file;
  std::memcpy(d->in.get(), read, size);
  d->inEnd = size;
  switch (format) {
    case LogFormat::kGzip:
      // 16 + the largest window: gzip framing only.
      if (inflateInit2(&d->gzip, 16 + MAX_WBITS) != Z_OK) return nullptr;
      d->gzipReady = true;
      break;
#if KORVATH_XZ_ZSTD
    case LogFormat::kXz:
      if (lzma_stream_decoder(&d->xz, UINT64_MAX, LZMA_CONCATENATED) !=
          LZMA_OK) {
        return nullptr;
      }
      d->xzReady = true;
      break;
    case LogFormat::kZstd:
      d->zstd = ZSTD_createDStream();
      if (d->zstd == nullptr || ZSTD_isError(ZSTD_initDStream(d->zstd))) {
        FreeDecompressor(d.release());
        return nullptr;
      }
      break;
#else
    case LogFormat::kXz:
    case LogFormat::kZstd:
#endif
    case LogFormat::kPlain:
      return nullptr;
  }
  return d.release();
}

size_t Decompress(Decompressor* d, char* out, size_t room,
                  std::string* damage) {
  size_t done = 0;
  while (done < room && !d->ended) {
    Refill(d);
    switch (d->format) {
      case LogFormat::kGzip: done = GzipStep(d, out, room, done, damage); break;
#if KORVATH_XZ_ZSTD
      case LogFormat::kXz: done = XzStep(d, out, room, done, damage); break;
      case LogFormat::kZstd: done = ZstdStep(d, out, room, done, damage); break;
#else
      case LogFormat::kXz:
      case LogFormat::kZstd:
#endif
      case LogFormat::kPlain: d->ended = true; break;
    }
  }
  return done;
}

void FreeDecompressor(Decompressor* d) {
  if (d == nullptr) return;
  if (d->gzipReady) inflateEnd(&d->gzip);
#if KORVATH_XZ_ZSTD
  if (d->xzReady) lzma_end(&d->xz);
  if (d->zstd != nullptr) ZSTD_freeDStream(d->zstd);
#endif
  delete d;
}
