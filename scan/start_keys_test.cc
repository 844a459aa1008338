// Tests of the choice of start bytes and of their groups.
#include "scan/start_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(StartKeys, TakesTheRarestBytesButNeverTheLast) {
  struct Case {
    const char* text;
    size_t bytes;
    size_t offset;
  } const kCases[] = {
      {"Sent: ", 3, 2},                 // "nt:" before "Sen"
      {"Address:  ", 3, 5},             // of "ss:" and "s: " the first
      {"(+) Session completed", 3, 0},  // signs at the start
      {"abcd", 2, 0},                   // all alike: the first place
      {"ab:", 2, 0},                    // the last byte is left out
      {"ab(:", 2, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RarestStartOffset(reinterpret_cast<const unsigned char*>(c.text),
                                std::strlen(c.text), c.bytes),
              c.offset);
  }
}

// Keys of three bytes, first in the lowest.
uint32_t Key(const char* bytes) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[2])) << 16;
}

TEST(StartKeys, SharesGroupsOnlyBeyondEightAndThenTheClosestKeys) {
  // Eight keys keep a group each.
  const uint32_t eight[] = {Key("(+)"), Key("(!)"), Key("ab:"), Key("cd;"),
                            Key("ef<"), Key("gh="), Key("ij>"), Key("kl?")};
  uint8_t groupOf[std::size(eight)];
  GroupStartKeys(eight, std::size(eight), 3, groupOf);
  std::set<uint8_t> groups(groupOf, groupOf + std::size(eight));
  EXPECT_EQ(groups.size(), std::size(eight));
  for (uint8_t group : groups) EXPECT_LT(group, 8);
  // A ninth: the two that differ in a low nibble alone join, as their
  // tables then let no other run through.
  const uint32_t nine[] = {Key("ab:"), Key("(+)"), Key("cd;"), Key("ef<"),
                           Key("gh="), Key("ij>"), Key("kl?"), Key("mn@"),
                           Key("(!)")};
  uint8_t nineGroups[std::size(nine)];
  GroupStartKeys(nine, std::size(nine), 3, nineGroups);
  EXPECT_EQ(nineGroups[1], nineGroups[8]);
  std::set<uint8_t> shared(nineGroups, nineGroups + std::size(nine));
  EXPECT_EQ(shared.size(), 8u);
  for (uint8_t group : shared) EXPECT_LT(group, 8);
}

}  // namespace
