// Tests of the vector searches: every level gives the marks of the portable
// one, at any length and alignment, and those mark what they say.
#include "platform/simd_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Marks {
  std::vector<uint64_t> lineEnds, nuls, starts;
};

Marks MarkAt(PlatSimdLevel level, const char* data, size_t size,
             const PlatStartTables* tables) {
  size_t words = PlatMarkWords(size);
  Marks marks{std::vector<uint64_t>(words, ~0u), std::vector<uint64_t>(words, ~0u),
              std::vector<uint64_t>(words, ~0u)};
  PlatMarkBlockAt(level, data, size, tables,
                  {marks.lineEnds.data(), marks.nuls.data(),
                   tables != nullptr ? marks.starts.data() : nullptr});
  return marks;
}

bool Marked(const std::vector<uint64_t>& marks, size_t i) {
  return ((marks[i / 64] >> (i % 64)) & 1) != 0;
}

TEST(PlatMarkBlock, EveryLevelMarksAsThePortableOne) {
  const PlatSimdLevel levels[] = {PlatSimdLevel::kSse2, PlatSimdLevel::kSsse3,
                                  PlatSimdLevel::kAvx2};
  // Tables of two texts, in groups 1 and 2; one of three bytes starts them.
  const std::string texts[] = {"ab\n", "\r\x1A" "a"};
  PlatStartTables tables;
  tables.bytes = 3;
  for (size_t t = 0; t < 2; ++t) {
    for (size_t k = 0; k < 3; ++k) {
      auto byte = static_cast<unsigned char>(texts[t][k]);
      tables.low[k][byte & 15] |= static_cast<uint8_t>(1u << t);
      tables.high[k][byte >> 4] |= static_cast<uint8_t>(1u << t);
    }
  }
  const char kAlphabet[] = "ab\n\0\r\x1A";
  std::string bytes(700, ' ');
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = kAlphabet[(i * 7 + i / 5) % 6];
  }
  for (size_t start = 0; start < 9; ++start) {
    for (size_t size = 0; start + size <= bytes.size(); size += 13) {
      SCOPED_TRACE(testing::Message() << start << "+" << size);
      const char* data = bytes.data() + start;
      std::string_view view(data, size);
      const PlatStartTables* const withAndWithout[] = {&tables, nullptr};
      for (const PlatStartTables* with : withAndWithout) {
        Marks portable = MarkAt(PlatSimdLevel::kPortable, data, size, with);
        for (size_t i = 0; i < size; ++i) {
          ASSERT_EQ(Marked(portable.lineEnds, i), data[i] == '\n');
          ASSERT_EQ(Marked(portable.nuls, i), data[i] == '\0');
          if (with == nullptr) continue;
          bool begins = view.substr(i, 3) == texts[0] || view.substr(i, 3) == texts[1];
          if (begins) {
            ASSERT_TRUE(Marked(portable.starts, i));
          }
        }
        if (size % 64 != 0) {  // nothing marked past the end
          EXPECT_EQ(portable.lineEnds.back() >> (size % 64), 0u);
          EXPECT_EQ(portable.nuls.back() >> (size % 64), 0u);
          if (with != nullptr) {
            EXPECT_EQ(portable.starts.back() >> (size % 64), 0u);
          }
        }
        for (PlatSimdLevel level : levels) {
          if (!PlatSimdSupported(level)) continue;
          SCOPED_TRACE(static_cast<int>(level));
          Marks marks = MarkAt(level, data, size, with);
          EXPECT_EQ(marks.lineEnds, portable.lineEnds);
          EXPECT_EQ(marks.nuls, portable.nuls);
          if (with != nullptr) {
            EXPECT_EQ(marks.starts, portable.starts);
          }
        }
      }
    }
  }
}

}  // namespace
