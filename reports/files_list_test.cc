// Tests of the files-list frame: totals beyond 32 bits and averages beyond
// the int32 range.
#include "reports/files_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "stats/run_totals.h"
#include "tests/test_util.h"

namespace {

TEST(WriteFilesListFooter, PrintsWholeSumsAndClampedAverages) {
  ScopedTempDir dir;
  ResetRunTotals();
  PlatFile* stream = PlatCreateText("files.txt");
  FileTotals.inbound = {2, 3000000000, 1.0};   // 3e9 CPS: clamped
  FileTotals.outbound = {1, 3000000000, 2.0};
  WriteFilesListFooter(stream);
  PlatClose(stream);
  std::string list = ReadFile("files.txt");
  // 6e9 bytes: the whole 64-bit sum, not the sum modulo 2^32 (1626M).
  EXPECT_NE(list.find("\r\n                                        3         1"
                      "         2\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("\r\n                                    5722M     2861M"
                      "     2861M\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(list.find("\r\n                                2000000000 1500000000"
                      " 2147483647\r\n\r\n"),
            std::string::npos);
}

}  // namespace
