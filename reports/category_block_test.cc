// Tests of the category block: its exact layout, empty records, cell rates
// (CPS 0, mixed, beyond 16 bits), on-line time, percentage and the
// personal copy.
#include "reports/category_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "reports/format.h"
#include "reports/run_model.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/personal_list.h"
#include "stats/traffic.h"
#include "tests/test_util.h"
#include "tests/worked_reports.h"

namespace {

// The braces zero the counters, so a test sets just the fields it is about. strcpy checks no
// length: address and its NUL must fit in record.address.
AddrStats EmptyRecord(const char* address) {
  AddrStats record{};
  std::strcpy(record.address, address);
  return record;
}

// The address must stay the one that PersonalCopyWithoutSummary puts in list.txt, because
// WriteCategoryBlock opens the personal stream by record.address.
AddrStats WorkedRecord() {
  AddrStats record = EmptyRecord("1:234/56");
  SetFirstWorkedCounters(&record);
  return record;
}

class CategoryBlockTest : public ::testing::Test {
 protected:
  // Settings and PersonalList are globals, so a test that loads a list would leak into the next
  // one without this. It runs before dir_ is destroyed.
  void TearDown() override {
    ReleasePersonalList();
    ResetRunSettings();
  }

  // The block of record as the traffic summary gets it, bytes on disk.
  std::string Block(const AddrStats& record, int64_t base) {
    PlatFile* summary = PlatCreateText("summary.txt");
    WriteCategoryBlock(summary, record, base, /*personalCopy=*/false);
    // The block may still lie in the stream's buffer, as it is formatted there when there is room,
    // so the stream is closed before the file is read back.
    PlatClose(summary);
    return ReadFile("summary.txt");
  }

  ScopedTempDir dir_;
};

TEST_F(CategoryBlockTest, WorkedExample) {
  EXPECT_EQ(Block(WorkedRecord(), kWorkedTotalOnline), DosText(kWorkedBlock));
}

// A category row is skipped when neither direction has files, but the Total row is written
// regardless. The hyphens below are the second rule; the first one belongs to kBlockHeading.
TEST_F(CategoryBlockTest, RecordWithoutFilesHasNoRowsButTotal) {
  EXPECT_EQ(
      Block(EmptyRecord("3:1/1"), 1560),
      DosText(std::string("Sessions (Total/Aborted): 0/0\n") + kBlockHeading +
              "-------------------------------------------------"
              "---------------------\n"
              "Total            0/   0/   0          0/   0/   0"
              "          0/   0/   0\n"
              "\n"
              "On-Line  (Time/Percentage of total loading) 0:00:00/0.0%\n"
              "Average effective CPS: 0\n"
              "\n"
              "================================================="
              "=====================\n"));
}

TEST_F(CategoryBlockTest, CellRates) {
  struct Case {
    const char* what;
    int cell;  // index into traffic: 2 * category + direction
    TrafficCell value;
    const char* row;
  };
  // The rate is bytes over seconds: 3000 / 1.0 is 3000, 512 / 0.5 is 1024, and 1000000000000 /
  // 0.001 is held at 2147483647. A cell is padded to 20 columns but never cut: "10.00M", 1 file
  // and 1048576 take 10 + 1 + 4 + 1 + 7 = 23, which moves the rest of the row to the right.
  const Case cases[] = {
      {"all files with CPS 0: rate 0",
       0,
       {2, 2048, 0.0},
       "Netmail      2.00K/   2/   0          0/   0/   0      2.00K/   2/   "
       "0"},
      {"mixed: all bytes over the seconds of the rated files",
       2,
       {2, 3000, 1.0},
       "Arcmail      2.93K/   2/3000          0/   0/   0      2.93K/   "
       "2/3000"},
      {"outbound only: the inbound cell is zero",
       5,
       {1, 512, 0.5},
       "TICs             0/   0/   0        512/   1/1024        512/   "
       "1/1024"},
      {"rate beyond 16 bits is printed whole",
       8,
       {1, 10485760, 10.0},
       "Other       10.00M/   1/1048576          0/   0/   0"
       "     10.00M/   1/1048576"},
      {"rate beyond 32 bits stops at the limit",
       6,
       {1, 1000000000000, 0.001},
       "REQs       953674M/   1/2147483647          0/   0/   0"
       "    953674M/   1/2147483647"},
      {"negative seconds give rate 0",
       0,
       {1, 1000, -2.0},
       "Netmail       1000/   1/   0          0/   0/   0       1000/   1/   "
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddrStats record = EmptyRecord("1:1/1");
    record.traffic[c.cell] = c.value;
    std::string block = Block(record, 0);
    // The hyphens on both sides tie the row to the two rules, so the match also proves that no
    // other category got a row.
    EXPECT_NE(block.find("-\r\n" + std::string(c.row) + "\r\n-"),
              std::string::npos)
        << block;
  }
}

TEST_F(CategoryBlockTest, OnlineTimePercentageAndEffectiveCps) {
  struct Case {
    const char* what;
    int64_t onlineSeconds;
    int64_t base;
    int64_t bytes;
    const char* online;   // after "...total loading) "
    const char* average;  // after "Average effective CPS: "
  };
  // 400000 seconds are 111 hours (399600), 6 minutes and 40 seconds, and 800000 bytes over them
  // average 2. For -3725 the parts are -1, -2 and -5; a negative part gets no leading zero, and
  // the average stays 0 because it is worked out for positive time only.
  const Case cases[] = {
      {"zero base", 90, 0, 9000, "0:01:30/0.0%", "100"},
      {"negative base", 90, -5, 9000, "0:01:30/0.0%", "100"},
      {"above 100 percent", 3000, 1000, 0, "0:50:00/300.0%", "0"},
      {"no on-line time: no average", 0, 100, 5000, "0:00:00/0.0%", "0"},
      {"average beyond 16 bits", 1, 100, 100000, "0:00:01/1.0%", "100000"},
      {"hours beyond two digits", 400000, 400000, 800000, "111:06:40/100.0%",
       "2"},
      {"negative time: parts carry the sign", -3725, 1000, 5000,
       "-1:-2:-5/-372.5%", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddrStats record = EmptyRecord("1:1/1");
    record.onlineSeconds = c.onlineSeconds;
    // Cell 9 is 2 * 4 + 1, Other outbound. Its 0.0 seconds give a CPS of 0 but leave the average
    // alone, which divides by the on-line seconds.
    record.traffic[9] = {1, c.bytes, 0.0};
    std::string block = Block(record, c.base);
    // The text is anchored at both ends, so an average of 1000 can't pass for 100.
    EXPECT_NE(block.find("\r\nOn-Line  (Time/Percentage of total loading) " +
                         std::string(c.online) + "\r\nAverage effective CPS: " +
                         c.average + "\r\n\r\n"),
              std::string::npos)
        << block;
  }
}

// The personal copy goes to the listed address's file even without a
// traffic summary, and the block's end ends the file: the footer follows
// it and the file is closed (so complete on disk).
TEST_F(CategoryBlockTest, PersonalCopyWithoutSummary) {
  WriteFile("list.txt", "1:234/56 p.txt N\r\n");
  // The path has to be set before LoadPersonalList, which builds the list that the personal copy
  // is looked up in.
  Settings.addressListPath = "list.txt";
  std::string console;
  PlatConsoleCapture(&console);
  LoadPersonalList();
  WriteCategoryBlock(nullptr, WorkedRecord(), kWorkedTotalOnline,
                     /*personalCopy=*/true);
  // The capture ends before the assertions: a failed ASSERT returns at once, and the capture would
  // be left with a pointer to the destroyed local string.
  PlatConsoleCapture(nullptr);
  ASSERT_NE(PersonalList, nullptr);
  ASSERT_FALSE(PersonalList->tempName.empty());
  std::string personal = ReadFile(PersonalList->tempName);
  // Only the end of the file is compared, from the 48 hyphens above the block through the trailer;
  // what stands before them is not this test's concern.
  EXPECT_TRUE(personal.ends_with(DosText(std::string(48, '-') + "\n\n" +
                                         kWorkedBlock + ReportTrailer())))
      << personal;
  EXPECT_FALSE(FileExists("summary.txt"));
}

// The block as snprintf formats it, line by line in the report's formats:
// the reference for the block written by hand.
std::string PrintfBlock(const AddrStats& record, int64_t base) {
  // Files are summed in 64 bits as in the block's own sums: five cells of INT32_MAX come to
  // 10737418235.
  struct Sum {
    int64_t files = 0;
    int64_t bytes = 0;
    double seconds = 0.0;
  };
  // AddBytes, TransferRate, OnlinePercentage and SplitSeconds are shared with the tested code, so
  // this reference checks layout and number formatting, not those calculations.
  auto add = [](const Sum& a, const Sum& b) {
    return Sum{a.files + b.files, AddBytes(a.bytes, b.bytes),
               a.seconds + b.seconds};
  };
  // NaN is tested first because it fails both comparisons, and casting it, or a value out of
  // range, to int32_t is undefined.
  auto clamp = [](double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
  };
  auto cell = [&](const Sum& sum) {
    char size[kSizeTextMax];
    char text[128];
    std::snprintf(text, sizeof text, "%10s/%4lld/%4d",
                  FormatSize(size, static_cast<uint64_t>(sum.bytes)),
                  static_cast<long long>(sum.files),
                  clamp(TransferRate(sum.bytes, sum.seconds)));
    return std::string(text);
  };
  char line[512];
  // line is reused by each row and by the code below, so the text is returned as a copy. The
  // temporary strings behind c_str() live until snprintf returns.
  auto row = [&](const char* label, const Sum& in, const Sum& out) {
    std::snprintf(line, sizeof line, "%s%20s %20s %20s\n", label,
                  cell(in).c_str(), cell(out).c_str(),
                  cell(add(in, out)).c_str());
    return std::string(line);
  };
  const char* labels[] = {"Netmail ", "Arcmail ", "TICs    ", "REQs    ",
                          "Other   "};
  std::snprintf(line, sizeof line, "Sessions (Total/Aborted): %d/%d\n",
                record.sessions, record.abortedSessions);
  std::string block = std::string(line) + kBlockHeading;
  Sum inbound;
  Sum outbound;
  for (int c = 0; c < 5; ++c) {
    const TrafficCell& a = record.traffic[2 * c];
    const TrafficCell& b = record.traffic[2 * c + 1];
    Sum in{a.files, a.bytes, a.seconds};
    Sum out{b.files, b.bytes, b.seconds};
    inbound = add(inbound, in);
    outbound = add(outbound, out);
    // The sums above already include a row that is skipped here, so bytes logged with a file count
    // of 0 or less still show in Total.
    if (in.files > 0 || out.files > 0) block += row(labels[c], in, out);
  }
  block += std::string(70, '-') + "\n" + row("Total   ", inbound, outbound);
  char percent[64];
  FormatFixed(OnlinePercentage(record.onlineSeconds, base), 1, percent,
              sizeof percent);
  ClockParts online = SplitSeconds(record.onlineSeconds);
  int64_t bytes = AddBytes(inbound.bytes, outbound.bytes);
  // The test guards against division by zero and gives 0 for negative time. The quotient is cut
  // toward zero before clamp sees it; any value that fits 32 bits passes through double unchanged.
  int64_t average = record.onlineSeconds > 0 ? bytes / record.onlineSeconds : 0;
  std::snprintf(line, sizeof line,
                "\nOn-Line  (Time/Percentage of total loading) "
                "%lld:%02d:%02d/%s%%\nAverage effective CPS: %d\n\n",
                static_cast<long long>(online.hours), online.minutes,
                online.seconds, percent,
                clamp(static_cast<double>(average)));
  return DosText(block + line + std::string(70, '=') + "\n");
}

// The hand-written block against snprintf's: every cell, count and clock
// part at its widest and at the ends of its range, and random records made
// of such values and ordinary ones.
TEST_F(CategoryBlockTest, EqualsPrintfFormatting) {
  const int64_t kBytes[] = {0, 1, 1023, 1024, 10235, 104857600, 104857601,
                            -5, INT64_MAX, INT64_MIN, 5000000000};
  // 9999 and 10000 lie on either side of the four-digit limit up to which PutCell writes in place;
  // negative counts go through PutWideCell.
  const int32_t kFiles[] = {0, 1, 9999, 10000, -1, -999, -1000, INT32_MAX,
                            INT32_MIN};
  const double kSeconds[] = {0.0, 1.0, 1e-9, 0.5, -2.0, 1e300};
  const int64_t kOnline[] = {0, 1, 59, 3599, 3600, 360000, -1, -3725,
                             INT64_MAX, INT64_MIN};
  const int64_t kBase[] = {0, 1, 3, 1000, 45015, INT64_MAX};
  std::vector<AddrStats> records;
  AddrStats widest = EmptyRecord("1:1/1");
  widest.sessions = INT32_MIN;
  widest.abortedSessions = INT32_MAX;
  widest.onlineSeconds = INT64_MIN;
  // Every row, each with the widest size text, count and rate inbound and
  // the most negative ones outbound.
  for (int c = 0; c < kTrafficCellCount; c += 2) {
    widest.traffic[c] = {INT32_MAX, INT64_MAX, 1e-9};
    widest.traffic[c + 1] = {INT32_MIN, INT64_MIN, 1e-9};
  }
  records.push_back(widest);
  // A fixed seed, and % in place of a library distribution, give the same records on every run, so
  // the index in a failure's trace can be looked up again.
  std::mt19937_64 random(7);
  auto pick = [&](const auto& values) {
    return values[random() % std::size(values)];
  };
  for (int i = 0; i < 400; ++i) {
    AddrStats record = EmptyRecord("1:1/1");
    bool wild = i % 2 == 0;
    record.sessions = wild ? pick(kFiles) : static_cast<int32_t>(random() % 99);
    record.abortedSessions = wild ? pick(kFiles) : 0;
    record.onlineSeconds =
        wild ? pick(kOnline) : static_cast<int64_t>(random() % 200000);
    for (TrafficCell& cell : record.traffic) {
      // About a third of the cells stay zero, which yields empty cells beside filled ones and, at
      // times, categories without a row.
      if (random() % 3 == 0) continue;
      cell.files = wild ? pick(kFiles) : static_cast<int32_t>(random() % 50);
      cell.bytes = wild ? pick(kBytes)
                        : static_cast<int64_t>(random() % (int64_t{1} << 30));
      cell.seconds =
          wild ? pick(kSeconds) : static_cast<double>(random() % 100000) / 7;
    }
    records.push_back(record);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    // The widest record comes first and takes base 0. Wild records then have odd indexes and meet
    // the bases 1, 1000 and INT64_MAX; ordinary ones meet 0, 3 and 45015. Adding a base or a
    // leading record changes this pairing.
    int64_t base = kBase[i % std::size(kBase)];
    ASSERT_EQ(Block(records[i], base), PrintfBlock(records[i], base));
  }
}

// A size text of ten characters, the widest the cell writes in place, and
// one of eleven, each beside a cell of the other kind.
TEST_F(CategoryBlockTest, SizeTextsAroundTenColumns) {
  const int64_t kBytes[] = {static_cast<int64_t>(kTenColumnSizeEnd) - 1,
                            static_cast<int64_t>(kTenColumnSizeEnd)};
  for (int64_t bytes : kBytes) {
    SCOPED_TRACE(bytes);
    AddrStats record = EmptyRecord("1:1/1");
    record.onlineSeconds = 3600;
    record.traffic[0] = {3, bytes, 2.0};
    // These 1023 bytes lift the Total cell to or past the limit in both passes, even when the
    // inbound size is one below it.
    record.traffic[1] = {1, 1023, 1.0};
    EXPECT_EQ(Block(record, 7200), PrintfBlock(record, 7200));
  }
}

// Blocks that fill the summary's buffer many times over, some formatted
// in its room and some after it was flushed, follow one another whole.
TEST_F(CategoryBlockTest, BlocksPastTheStreamBufferFollowOneAnother) {
  std::mt19937_64 random(11);
  std::vector<AddrStats> records;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    AddrStats record = EmptyRecord("2:5020/1");
    // A different session count in each block makes a lost, repeated or swapped block visible.
    record.sessions = i;
    record.onlineSeconds = static_cast<int64_t>(random() % 100000);
    for (TrafficCell& cell : record.traffic) {
      cell = {static_cast<int32_t>(random() % 30),
              static_cast<int64_t>(random() % (int64_t{1} << 32)),
              static_cast<double>(random() % 5000)};
    }
    records.push_back(record);
    // Each expected block comes from a stream of its own, where nothing precedes it; the same
    // records then go through one shared stream.
    expected += Block(record, 400000);
  }
  PlatFile* summary = PlatCreateText("all.txt");
  for (const AddrStats& record : records) {
    WriteCategoryBlock(summary, record, 400000, /*personalCopy=*/false);
  }
  ASSERT_TRUE(PlatClose(summary));
  EXPECT_EQ(ReadFile("all.txt"), expected);
}

TEST(SplitSeconds, TruncatesTowardZeroWithSign) {
  struct Case {
    int64_t total;
    ClockParts parts;
  };
  // 45015 is 12 * 3600 + 30 * 60 + 15. In C++ the remainder takes the sign of the dividend: -3725
  // % 3600 is -125, and -125 / 60 is -2.
  const Case cases[] = {
      {45015, {12, 30, 15}}, {-3725, {-1, -2, -5}}, {0, {0, 0, 0}},
      {59, {0, 0, 59}},      {360000, {100, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    ClockParts parts = SplitSeconds(c.total);
    EXPECT_EQ(parts.hours, c.parts.hours);
    EXPECT_EQ(parts.minutes, c.parts.minutes);
    EXPECT_EQ(parts.seconds, c.parts.seconds);
  }
}

}  // namespace
