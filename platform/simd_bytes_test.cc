// Tests of the vector searches: every level gives the marks of the portable
// one, at any length and alignment, and those mark what they say.
#include "platform/simd_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cpu.h"

namespace {

struct Marks {
  std::vector<uint64_t> lineEnds, nuls, starts;
  bool anyNul;  // what the marking returned
};

Marks MarkAt(PlatSimdLevel level, const char* data, size_t size,
             const PlatStartTables* tables) {
  size_t words = PlatMarkWords(size);
  Marks marks{std::vector<uint64_t>(words, ~0u), std::vector<uint64_t>(words, ~0u),
              std::vector<uint64_t>(words, ~0u), false};
  marks.anyNul = PlatMarkBlockAt(
      level, data, size, tables,
      {marks.lineEnds.data(), marks.nuls.data(),
       tables != nullptr ? marks.starts.data() : nullptr});
  return marks;
}

bool Marked(const std::vector<uint64_t>& marks, size_t i) {
  return ((marks[i / 64] >> (i % 64)) & 1) != 0;
}

// Two texts, in groups 1 and 2, their first `bytes` bytes in the tables,
// marked over blocks of the alphabet's bytes.
struct StartCase {
  std::string texts[2];
  size_t bytes;
  std::string alphabet;
  // The first byte's high nibble let through below 8, whatever it is.
  bool anyHighFirst = false;
};

TEST(PlatMarkBlock, EveryLevelMarksAsThePortableOne) {
  const PlatSimdLevel levels[] = {PlatSimdLevel::kSse2, PlatSimdLevel::kSsse3,
                                  PlatSimdLevel::kAvx2};
  const StartCase cases[] = {
      {{"ab\n", "\r\x1A" "a"}, 3, std::string("ab\n\0\r\x1A", 6)},
      // Bytes of 0x80 and more in the data, with the low nibbles of the
      // texts' bytes, and then in the texts themselves.
      {{"ab\n", "ba"}, 2, std::string("ab\n\0\xE1\xE2\x81", 7)},
      {{"\xE4" "b\x81" "a", "a\xE4" "ba"}, 4,
       std::string("ab\n\0\xE4\x81\x84\xE1", 8)},
      {{"a", "\x81"}, 1, std::string("ab\n\0\x81\x01", 6)},
      // Four bytes of text below 0x80, as the built-in templates have, and
      // bytes that differ from theirs in the high nibble alone: the later
      // bytes' high nibbles are those of the bytes after each place.
      {{"ab!\"", "b!\"\n"}, 4, std::string("ab!\"\n\0", 6)},
      // Texts with NULs: a start near the end of the data must not be
      // completed by whatever lies past it.
      {{std::string("ab\0", 3), std::string("b\0\0", 3)}, 3,
       std::string("ab\n\0", 4)},
      // The first byte by its low nibble alone (but for 0x80 and more):
      // "q" and 0xE1 have the low nibble of "a", and the walk over the
      // alphabet, which takes its letters downwards, puts "b!" after each.
      {{"ab!", "b!\""}, 3, std::string("!b\xE1!bq\n\"", 8), true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.texts[0] + "|" + c.texts[1]);
    PlatStartTables tables;
    tables.bytes = c.bytes;
    for (size_t t = 0; t < 2; ++t) {
      for (size_t k = 0; k < c.bytes; ++k) {
        auto byte = static_cast<unsigned char>(c.texts[t][k]);
        tables.low[k][byte & 15] |= static_cast<uint8_t>(1u << t);
        tables.high[k][byte >> 4] |= static_cast<uint8_t>(1u << t);
      }
    }
    if (c.anyHighFirst) {
      for (size_t nibble = 0; nibble < 8; ++nibble) tables.high[0][nibble] = 0xFF;
    }
    const size_t letters = c.alphabet.size();
    std::string bytes(700, ' ');
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = c.alphabet[(i * 7 + i / 5) % letters];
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
            std::string_view here = view.substr(i, c.bytes);
            bool begins = here == std::string_view(c.texts[0]).substr(0, c.bytes) ||
                          here == std::string_view(c.texts[1]).substr(0, c.bytes);
            if (begins) {
              ASSERT_TRUE(Marked(portable.starts, i));
            }
          }
          EXPECT_EQ(portable.anyNul,
                    view.find('\0') != std::string_view::npos);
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
            EXPECT_EQ(marks.anyNul, portable.anyNul);
            if (with != nullptr) {
              EXPECT_EQ(marks.starts, portable.starts);
            }
          }
        }
      }
    }
  }
}

// The one-store copy of a short text: the bytes before the terminator from
// the source (bytes of 0x80 and more too), those after it as they were.
TEST(PlatCopyTerminated16, CopiesTheTextAndKeepsTheBytesAfterItsTerminator) {
  const char source[] = "a\xE4Z.\x80\xFFq0123456789";
  for (size_t size = 0; size < 16; ++size) {
    SCOPED_TRACE(size);
    char copied[16];
    char expected[16];
    std::memset(copied, '#', sizeof copied);
    std::memset(expected, '#', sizeof expected);
    std::memcpy(expected, source, size);
    expected[size] = '\0';
    PlatCopyTerminated16(copied, source, size);
    EXPECT_EQ(std::string(copied, 16), std::string(expected, 16));
  }
}

}  // namespace
