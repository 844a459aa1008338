// Tests of the vector searches: every level gives the marks of the portable
// one, at any length and alignment.
#include "platform/simd_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PlatMarkLineEnds, EveryLevelMarksAsThePortableOne) {
  const PlatSimdLevel levels[] = {PlatSimdLevel::kSse2, PlatSimdLevel::kAvx2};
  std::string bytes;
  for (int i = 0; i < 700; ++i) bytes += "ab\n\0\r\x1A"[(i * 7 + i / 5) % 6];
  for (size_t start = 0; start < 9; ++start) {
    for (size_t size = 0; start + size <= bytes.size(); size += 13) {
      SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(size));
      const char* data = bytes.data() + start;
      size_t words = PlatMarkWords(size);
      std::vector<uint64_t> ends(words, ~0u), nuls(words, ~0u);
      PlatMarkLineEndsAt(PlatSimdLevel::kPortable, data, size, ends.data(),
                         nuls.data());
      for (size_t i = 0; i < size; ++i) {
        ASSERT_EQ((ends[i / 64] >> (i % 64)) & 1, data[i] == '\n' ? 1u : 0u);
        ASSERT_EQ((nuls[i / 64] >> (i % 64)) & 1, data[i] == '\0' ? 1u : 0u);
      }
      if (size % 64 != 0) {  // no mark past the end
        EXPECT_EQ(ends.back() >> (size % 64), 0u);
        EXPECT_EQ(nuls.back() >> (size % 64), 0u);
      }
      for (PlatSimdLevel level : levels) {
        if (!PlatSimdSupported(level)) continue;
        std::vector<uint64_t> levelEnds(words, ~0u), levelNuls(words, ~0u);
        PlatMarkLineEndsAt(level, data, size, levelEnds.data(),
                           levelNuls.data());
        EXPECT_EQ(levelEnds, ends);
        EXPECT_EQ(levelNuls, nuls);
      }
    }
  }
}

}  // namespace
