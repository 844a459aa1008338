// Tests of the log's bytes as the pass reads them: plain data around the
// length of the magic bytes, each packed format whole, in several members
// and damaged, read with the decompressing thread and without it.
#include "platform/log_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log_decompress.h"
#include "platform/platform.h"
#include "tests/packed_data.h"
#include "tests/test_util.h"

namespace {

struct Read {
  std::string data;
  std::string damage;
};

// The whole data of the file in reads of `step` bytes; every read but the
// last must be whole.
Read ReadAll(const std::string& path, size_t step) {
  LogInput* input = StartLogInput(PlatOpenRaw(path.c_str()));
  Read read;
  std::vector<char> buffer(step);
  for (;;) {
    size_t got = ReadLogInput(input, buffer.data(), step);
    read.data.append(buffer.data(), got);
    if (got < step) break;
  }
  EXPECT_EQ(ReadLogInput(input, buffer.data(), step), 0u);  // stays ended
  read.damage = std::string(LogInputDamage(input));
  CloseLogInput(input);
  return read;
}

// Log-like text of about size bytes, no two lines alike.
std::string Text(size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "12:" + std::to_string(i % 60) + ":00  Recv: F" + std::to_string(i) +
            ".ZIP (" + std::to_string(i * 7) + "), CPS: 1536\r\n";
  }
  return text;
}

// Reads with the thread ahead and, the thread start refused, inline.
void ExpectRead(const std::string& packed, const std::string& data,
                const std::string& damage) {
  ScopedTempDir dir;
  WriteFile("log", packed);
  for (int threads : {-1, 0}) {
    for (size_t step : {size_t{65536}, size_t{1000}, size_t{1}}) {
      if (step == 1 && data.size() > 100000) continue;
      SCOPED_TRACE(std::to_string(threads) + " threads, reads of " +
                   std::to_string(step));
      PlatFailThreadStartsAfter(threads);
      Read read = ReadAll("log", step);
      PlatFailThreadStartsAfter(-1);
      EXPECT_EQ(read.data, data);
      EXPECT_EQ(read.damage.substr(0, damage.size()), damage);
      EXPECT_EQ(read.damage.empty(), damage.empty()) << read.damage;
    }
  }
}

TEST(LogInput, PlainDataAroundTheMagicLength) {
  for (size_t size : {size_t{0}, size_t{1}, kLogMagicMax - 1, kLogMagicMax, kLogMagicMax + 1,
                      size_t{300000}}) {
    SCOPED_TRACE(size);
    std::string data = Text(size).substr(0, size);
    ExpectRead(data, data, "");
  }
  // The first bytes of a magic alone are plain data.
  ExpectRead("\x1F", "\x1F", "");
  ExpectRead("\x28\xB5\x2F", "\x28\xB5\x2F", "");
}

TEST(LogInput, PackedDataIsReadWhole) {
  const std::string data = Text(3 << 20);  // a dozen chunks of the ring
  const std::string half = data.substr(0, data.size() / 2);
  const std::string rest = data.substr(data.size() / 2);
  struct Case {
    const char* name;
    std::string packed;
  } cases[] = {
      {"gzip", GzipOf(data)},
      {"gzip members", GzipOf(half) + GzipOf("") + GzipOf(rest)},
      {"xz", XzOf(data)},
      {"xz streams", XzOf(half) + XzOf(rest)},
      {"zstd", ZstdOf(data)},
      {"zstd frames", ZstdOf(half) + ZstdOf(rest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRead(c.packed, data, "");
  }
}

// Damaged data gives a prefix of the data, the same with the thread and
// without, and says what was wrong.
TEST(LogInput, DamagedDataGivesWhatCameBefore) {
  const std::string data = Text(1 << 20);
  std::string gzip = GzipOf(data);
  std::string badCheck = gzip;
  badCheck[badCheck.size() - 6] ^= 1;  // the CRC of the member
  struct Case {
    const char* name;
    std::string packed;
    const char* damage;
    size_t atLeast;  // bytes of data that must come before the damage
  } cases[] = {
      {"gzip cut", gzip.substr(0, gzip.size() / 2), "truncated gzip data",
       data.size() / 4},
      {"gzip without its trailer", gzip.substr(0, gzip.size() - 4),
       "truncated gzip data", data.size()},
      {"gzip check", badCheck, "corrupt gzip data", data.size()},
      {"gzip magic alone", "\x1F\x8B", "truncated gzip data", 0},
      {"xz cut", XzOf(data).substr(0, 5000), "truncated xz data", 0},
      {"zstd cut", ZstdOf(data).substr(0, 5000), "truncated zstd data", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("log", c.packed);
    Read read = ReadAll("log", 65536);
    EXPECT_EQ(read.damage.rfind(c.damage, 0), 0u) << read.damage;
    EXPECT_GE(read.data.size(), c.atLeast);
    EXPECT_EQ(read.data, data.substr(0, read.data.size()));
    ExpectRead(c.packed, read.data, c.damage);
  }
}

// Finishing a log before its end stops the thread however far ahead it is.
TEST(LogInput, FinishBeforeTheEndStopsTheThread) {
  ScopedTempDir dir;
  WriteFile("log", GzipOf(Text(4 << 20)));
  LogInput* input = StartLogInput(PlatOpenRaw("log"));
  char buffer[100];
  EXPECT_EQ(ReadLogInput(input, buffer, sizeof buffer), sizeof buffer);
  FinishLogInput(input);
  EXPECT_EQ(ReadLogInput(input, buffer, sizeof buffer), 0u);
  EXPECT_TRUE(LogInputDamage(input).empty());
  CloseLogInput(input);
}

}  // namespace
