// Tests of the transfer records: the category of a file name, the files-list
// row, and where the filter lets a transfer be counted.
#include "scan/file_category.h"
#include "scan/transfers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "driver/run.h"
#include "platform/platform.h"
#include "reports/listed_rows.h"
#include "scan/dispatcher.h"
#include "scan/log_pass.h"
#include "scan/log_time.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/run_totals.h"
#include "tests/test_util.h"

namespace {

TEST(CategoryOfFile, ClassifiesByTheExtensionAfterTheFirstDot) {
  const struct {
    const char* name;
    const char* upper;
    FileCategory category;
  } cases[] = {
      {"readme.txt", "README.TXT", 'F'},
      {"0001ABCD.MO0", "0001ABCD.MO0", 'A'},
      {"0001ABCD.SU9", "0001ABCD.SU9", 'A'},
      {"X.FRZ", "X.FRZ", 'A'},
      {"X.MON", "X.MON", 'A'},
      {"x.tu1", "X.TU1", 'A'},
      {"X.WE0", "X.WE0", 'A'},
      {"X.TH0", "X.TH0", 'A'},
      {"X.SA0", "X.SA0", 'A'},
      {"12AB34CD.PKT", "12AB34CD.PKT", 'N'},
      {"12AB34CD.OUT", "12AB34CD.OUT", 'N'},
      {"X.HUT", "X.HUT", 'N'},
      {"X.UT", "X.UT", 'F'},  // two-character extension
      {"FILES.REQ", "FILES.REQ", 'R'},
      {"files.req", "FILES.REQ", 'R'},
      {"x.tic", "X.TIC", 'T'},
      {"ARCHIVE.TAR.GZ", "ARCHIVE.TAR.GZ", 'F'},
      {"NODOT", "NODOT", 'F'},
      {"X.REQX", "X.REQX", 'F'},
      {"X.MX0", "X.MX0", 'F'},
      {"", "", 'F'},
      {"\xe4.pkt", "\xe4.PKT", 'N'},  // only a to z change
      {"abcdefgh.req", "ABCDEFGH.REQ", 'R'},  // the dot in the second half
      {"abcdefghijk.tic", "ABCDEFGHIJK.TIC", 'T'},  // fifteen characters
      {"`az{@AZ[.pkt", "`AZ{@AZ[.PKT", 'N'},  // the bytes around a to z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char name[kFileNameMax];
    std::strcpy(name, c.name);
    EXPECT_EQ(CategoryOfFile(name), c.category);
    EXPECT_STREQ(name, c.upper);
  }
  // The bytes after the terminator are not the name's: a dot or letters
  // there change nothing, and they are left as they are.
  char name[kFileNameMax] = {'a', '.', 'r', 'e', 'q', 'x', '\0',
                             'b', '.', 'p', 'k', 't', '\0', 'z', 'z', 'z'};
  EXPECT_EQ(CategoryOfFile(name), 'F');
  EXPECT_EQ(std::string(name, sizeof name),
            std::string("A.REQX\0b.pkt\0zzz", sizeof name));
}

class RecordTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRunState();
    Settings.filesListStream = PlatCreateText("files.txt");
    StartListedRows(Settings.filesListStream, nullptr);
  }
  void TearDown() override {
    FinishListedRows();
    PlatClose(Settings.summaryStream);
    PlatClose(Settings.filesListStream);
    Settings.summaryStream = nullptr;
    Settings.filesListStream = nullptr;
    ReleaseAddrStats();
  }
  // Closes the files list and gives its bytes.
  std::string FilesList() {
    FinishListedRows();
    PlatClose(Settings.filesListStream);
    Settings.filesListStream = nullptr;
    return ReadFile("files.txt");
  }
  void Record(const char* address, Direction direction, const char* name,
              int64_t size, int32_t cps) {
    // The texts in buffers of their sizes, as the dispatcher keeps them.
    char nameText[kFileNameMax] = {};
    std::strcpy(nameText, name);
    FileCategory category = CategoryOfFile(nameText);
    char addressText[kAddressMax] = {};
    std::strcpy(addressText, address);
    const char date[kDateMax] = "05 Mar";
    const char time[kTimeMax] = "12:34:56";
    RecordCategorisedTransfer(
        ReportLine, TransferTexts{date, time, addressText, nameText},
        direction, size, cps, category);
  }
  ScopedTempDir dir_;
};

TEST_F(RecordTransferTest, WritesTheFilesListRow) {
  Record("2:50/1", Direction::kInbound, "file.zip", 1234, 1234);
  Record("2:5020/1042.7", Direction::kOutbound, "x.pkt", 0, 0);
  EXPECT_EQ(FilesList(),
            "05 Mar 12:34:56               2:50/1 =>     FILE.ZIP      "
            "1.21K  1234\r\n"
            "05 Mar 12:34:56        2:5020/1042.7 <=        X.PKT          "
            "0     0\r\n");
  EXPECT_EQ(FileTotals.inbound.files, 1);
  EXPECT_EQ(FileTotals.inbound.bytes, 1234);
  EXPECT_EQ(FileTotals.inbound.seconds, 1.0);
  EXPECT_EQ(FileTotals.outbound.files, 1);
  EXPECT_EQ(FileTotals.outbound.seconds, 0.0);
}

TEST_F(RecordTransferTest, FilterDecidesListAndTotalsOnly) {
  Settings.summaryStream = PlatCreateText("summary.txt");
  std::strcpy(Settings.fileTypeFilter, "NA");
  FindOrInsertAddress("2:50/1");
  Record("2:50/1", Direction::kInbound, "x.tic", 100, 10);
  Record("2:50/1", Direction::kInbound, "x.pkt", 200, 10);
  EXPECT_EQ(FilesList(),
            "05 Mar 12:34:56               2:50/1 =>        X.PKT        "
            "200    10\r\n");
  EXPECT_EQ(FileTotals.inbound.files, 1);
  EXPECT_EQ(FileTotals.inbound.bytes, 200);
  const TrafficCell& tic =
      CurrentStats->traffic[TrafficCellIndex('T', Direction::kInbound)];
  EXPECT_EQ(tic.files, 1);
  EXPECT_EQ(tic.bytes, 100);
}

TEST_F(RecordTransferTest, EmptyFilterListsAndTotalsNothing) {
  Settings.summaryStream = PlatCreateText("summary.txt");
  Settings.fileTypeFilter[0] = '\0';
  FindOrInsertAddress("2:50/1");
  Record("2:50/1", Direction::kOutbound, "x.pkt", 200, 10);
  EXPECT_EQ(FilesList(), "");
  EXPECT_EQ(FileTotals.outbound.files, 0);
  EXPECT_EQ(
      CurrentStats->traffic[TrafficCellIndex('N', Direction::kOutbound)].files,
      1);
}

TEST_F(RecordTransferTest, FilterChangedBetweenTransfersIsReadAgain) {
  // Each transfer goes by the filter as it is when the transfer comes: a
  // change of its letters, or of the bytes after its terminator alone,
  // lists by the new text.
  struct Step {
    const char filter[kFileTypeFilterMax];
    const char* name;
    bool listed;
  };
  const Step steps[] = {
      {"N", "a.pkt", true},  {"N", "b.tic", false},
      {"T", "c.pkt", false}, {"T", "d.tic", true},
      {{'T', '\0', 'N'}, "e.pkt", false},
      {"TN", "f.pkt", true}, {"", "g.tic", false},
  };
  std::string expected;
  int32_t listed = 0;
  for (const Step& step : steps) {
    std::memcpy(Settings.fileTypeFilter, step.filter, kFileTypeFilterMax);
    Record("2:50/1", Direction::kInbound, step.name, 10, 0);
    if (step.listed) ++listed;
  }
  EXPECT_EQ(FileTotals.inbound.files, listed);
  std::string list = FilesList();
  for (const Step& step : steps) {
    std::string upper = step.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(list.find(upper) != std::string::npos, step.listed)
        << step.name << " with filter " << step.filter;
  }
}

TEST_F(RecordTransferTest, PlainAndBatchLinesScanTheirValues) {
  // Read by the log pass; the first day gives the date. The batch's
  // completion line has no number: CPS 0.
  std::strcpy(Settings.firstDay, "05/03/02");
  ScanMessages({"Address:  2:50/1", "Recv: readme.txt (2048), CPS: 1024",
                "(+) Session completed", "Address:  2:50/1",
                "ZSend-1: C:\\OUT\\a.req (5)",
                "Sending completed, average CPS: none"},
               "12:34:56");
  std::string list = FilesList();
  EXPECT_NE(list.find(
            "05 Mar 12:34:56               2:50/1 =>   README.TXT      "
            "2.00K  1024\r\n"
            "05 Mar 12:34:56               2:50/1 <=        A.REQ          "
            "5     0\r\n"),
            std::string::npos)
      << list;
}

}  // namespace
