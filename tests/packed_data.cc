// Test data packed as gzip, xz and zstd by the libraries the tool reads them
// with.
#include "tests/packed_data.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>

// Each function sizes a string to the library's worst-case bound, compresses the whole input into
// it in one call and cuts it to the bytes produced.
std::string GzipOf(const std::string& data) {
  z_stream z{};
  // 16 + the largest window: a gzip member.
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8,
               Z_DEFAULT_STRATEGY);
  // Asked only after deflateInit2, since the bound depends on the stream's settings and its gzip
  // wrapper.
  std::string packed(deflateBound(&z, data.size()), '\0');
  // The cast only satisfies zlib's non-const pointer; deflate doesn't write to its input.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return packed;
}

std::string XzOf(const std::string& data) {
  std::string packed(lzma_stream_buffer_bound(data.size()), '\0');
  // Both the start position and the result: the encoder writes from here and advances it, so it
  // must begin at 0.
  size_t size = 0;
  lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                          reinterpret_cast<const uint8_t*>(data.data()),
                          data.size(), reinterpret_cast<uint8_t*>(packed.data()),
                          &size, packed.size());
  packed.resize(size);
  return packed;
}

std::string ZstdOf(const std::string& data) {
  std::string packed(ZSTD_compressBound(data.size()), '\0');
  // The compression runs before the resize, so it still has the full bound to write into; its
  // return value is the frame's size.
  packed.resize(
      ZSTD_compress(packed.data(), packed.size(), data.data(), data.size(), 1));
  return packed;
}
