// End-to-end runs over logs with addresses longer than the 19 characters a
// record keeps: each whole address has a record of its own, shown with its
// cut text, in the order of the whole addresses, in the short info, the
// traffic summary, the console and the personal files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/worked_reports.h"

namespace {

const char kDateLine[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  ";
const std::string kInfoRule(75, '-');

// The lines of a report without their CR LF.
std::vector<std::string> LinesOf(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The address rows of a short info: the lines between its first two rules.
std::vector<std::string> InfoRows(const std::string& info) {
  std::vector<std::string> rows;
  int rules = 0;
  for (const std::string& line : LinesOf(info)) {
    if (line == kInfoRule) {
      if (++rules == 2) break;
    } else if (rules == 1) {
      rows.push_back(line);
    }
  }
  return rows;
}

// The address, sessions and total line of each block of a traffic summary.
std::vector<std::string> SummaryBlockLines(const std::string& summary) {
  std::vector<std::string> lines;
  for (const std::string& line : LinesOf(summary)) {
    if (line.starts_with("Address: ") || line.starts_with("Sessions ") ||
        line.starts_with("Total   "))
      lines.push_back(line);
  }
  return lines;
}

// Three points whose texts differ only past the 19th character; the first
// sent 100 bytes, the third was aborted.
TEST(LongAddresses, PointsCutToOneTextKeepARecordEach) {
  ScopedTempDir dir;
  WriteFile("brindle.log",
            std::string(kDateLine) + "15 Mar 2002 Brindle\r\n"
            "08:00:00  Address:  2:5020/1234.56789012\r\n"
            "08:00:05  Sent: 0000AAAA.PKT (100), CPS: 100\r\n"
            "08:00:20  (+) Session completed\r\n"
            "09:00:00  Address:  2:5020/1234.56789013\r\n"
            "09:00:20  (+) Session completed\r\n"
            "10:00:00  Address:  2:5020/1234.5678901\r\n"
            "10:00:20  (!) Session aborted\r\n");
  RunResult result = RunInProcess({"brindle.log", "/i:info.txt"});
  // In the order of the whole addresses: ...5678901, ...56789012,
  // ...56789013, each shown cut.
  EXPECT_EQ(InfoRows(ReadFile("info.txt")),
            (std::vector<std::string>{
                "2:5020/1234.5678901    1/1        0/0          0/0       "
                "   0/0          0/0    ",
                "2:5020/1234.5678901    1/0        0/100        0/0       "
                "   0/0          0/100  ",
                "2:5020/1234.5678901    1/0        0/0          0/0       "
                "   0/0          0/0    ",
            }));
  const std::string shown = std::string(20, '\b') + " 2:5020/1234.5678901";
  EXPECT_NE(result.console.find("\nProcessing summary info...\nAddress:" +
                                std::string(21, ' ') + shown + shown + shown +
                                "\nProcessed.\n"),
            std::string::npos)
      << result.console;
}

// Each address has its own sessions and bytes, so that any two counted
// into one record show:
//   2:5020/1234.56789012, 2:5020/1234.56789013, 2:5020/1234.567890123
//     differ only past the 19th character (cut: 2:5020/1234.5678901), the
//     first has two sessions, the second of them aborted;
//   2:5020/1234.5678901, 19 characters: the shorter address those cut texts
//     read as;
//   2:5021/1234.56789012 differs before the 19th character;
//   2:5020/1234567890.12, whose cut text 2:5020/1234567890.1 reads as
//     another point.
const std::string kLog =
    std::string(kDateLine) + "15 Mar 2002 Brindle\r\n"
    "08:00:00  Address:  2:5020/1234.56789012\r\n"
    "08:00:01  Recv: 00000001.PKT (1000), CPS: 100\r\n"
    "08:00:02  (+) Session completed\r\n"
    "08:10:00  Address:  2:5020/1234.56789013\r\n"
    "08:10:01  Sent: 00000002.PKT (2000), CPS: 100\r\n"
    "08:10:02  Sent: 0000AAAA.MO0 (20000), CPS: 100\r\n"
    "08:10:03  (+) Session completed\r\n"
    "08:20:00  Address:  2:5020/1234.567890123\r\n"
    "08:20:01  Recv: FILE.ZIP (300000), CPS: 100\r\n"
    "08:20:02  (!) Session aborted\r\n"
    "08:30:00  Address:  2:5020/1234.5678901\r\n"
    "08:30:01  Recv: 0000BBBB.TU1 (4000), CPS: 100\r\n"
    "08:30:02  (+) Session completed\r\n"
    "08:40:00  Address:  2:5021/1234.56789012\r\n"
    "08:40:01  Sent: 00000003.PKT (5000), CPS: 100\r\n"
    "08:40:02  (+) Session completed\r\n"
    "08:50:00  Address:  2:5020/1234567890.12\r\n"
    "08:50:01  Recv: 00000004.PKT (600), CPS: 100\r\n"
    "08:50:02  (+) Session completed\r\n"
    "09:00:00  Address:  2:5020/1234.56789012\r\n"
    "09:00:01  Recv: 00000005.PKT (7), CPS: 7\r\n"
    "09:00:02  (!) Session aborted\r\n";

TEST(LongAddresses, EachWholeAddressCountsInItsOwnRecord) {
  ScopedTempDir dir;
  WriteFile("brindle.log", kLog);
  RunInProcess({"brindle.log", "/s:summary.txt", "/i:info.txt"});
  // Record by record in the order of the whole addresses: its info row, and
  // the address, sessions and total lines of its summary block.
  struct Record {
    const char* infoRow;
    const char* address;
    const char* sessions;
    const char* total;
  } records[] = {
      {// 2:5020/1234.5678901
       "2:5020/1234.5678901    1/0        0/0      3.91K/0          0/0    "
       "  3.91K/0    ",
       "Address:  2:5020/1234.5678901", "Sessions (Total/Aborted): 1/0",
       "Total        3.91K/   1/ 100          0/   0/   0      3.91K/   1/ "
       "100"},
      {// 2:5020/1234.56789012
       "2:5020/1234.5678901    2/1     1007/0          0/0          0/0    "
       "   1007/0    ",
       "Address:  2:5020/1234.5678901", "Sessions (Total/Aborted): 2/1",
       "Total         1007/   2/  91          0/   0/   0       1007/   2/  "
       "91"},
      {// 2:5020/1234.56789013
       "2:5020/1234.5678901    1/0        0/1.95K      0/19.5K      0/0    "
       "      0/21.5K",
       "Address:  2:5020/1234.5678901", "Sessions (Total/Aborted): 1/0",
       "Total            0/   0/   0      21.5K/   2/ 100      21.5K/   2/ "
       "100"},
      {// 2:5020/1234.567890123
       "2:5020/1234.5678901    1/1        0/0          0/0       292K/0    "
       "   292K/0    ",
       "Address:  2:5020/1234.5678901", "Sessions (Total/Aborted): 1/1",
       "Total         292K/   1/ 100          0/   0/   0       292K/   1/ "
       "100"},
      {// 2:5020/1234567890.12
       "2:5020/1234567890.1    1/0      600/0          0/0          0/0    "
       "    600/0    ",
       "Address:  2:5020/1234567890.1", "Sessions (Total/Aborted): 1/0",
       "Total          600/   1/ 100          0/   0/   0        600/   1/ "
       "100"},
      {// 2:5021/1234.56789012
       "2:5021/1234.5678901    1/0        0/4.88K      0/0          0/0    "
       "      0/4.88K",
       "Address:  2:5021/1234.5678901", "Sessions (Total/Aborted): 1/0",
       "Total            0/   0/   0      4.88K/   1/ 100      4.88K/   1/ "
       "100"},
  };
  std::vector<std::string> infoRows;
  std::vector<std::string> blockLines;
  for (const Record& record : records) {
    infoRows.push_back(record.infoRow);
    blockLines.insert(blockLines.end(),
                      {record.address, record.sessions, record.total});
  }
  EXPECT_EQ(InfoRows(ReadFile("info.txt")), infoRows);
  std::vector<std::string> summaryLines =
      SummaryBlockLines(ReadFile("summary.txt"));
  // The overall block follows the address blocks.
  ASSERT_EQ(summaryLines.size(), blockLines.size() + 2);
  summaryLines.resize(blockLines.size());
  EXPECT_EQ(summaryLines, blockLines);
}

// The personal file of a listed long address gets the rows and the block
// of that address alone; the shorter address its cut text reads as keeps
// its own.
TEST(LongAddresses, ListedLongAddressGetsItsOwnPersonalFile) {
  ScopedTempDir dir;
  WriteFile("brindle.log", kLog);
  WriteFile("list.txt",
            "2:5020/1234.56789012  long.txt   NA\r\n"
            "2:5020/1234.5678901   short.txt  NA\r\n");
  RunInProcess({"brindle.log", "/p:list.txt"});
  const std::string period =
      "File Traffic from 15 Mar - 08:00:00 to 15 Mar - 09:00:02\n\n";
  const std::string rule = std::string(48, '-') + "\n";
  const std::string categories =
      "File categories: NetMail\n"
      "                 ARCMail\n"
      "                 \n"
      "  Date     Time            File       Size   CPS\n" +
      rule;
  const std::string blockTail =
      "On-Line  (Time/Percentage of total loading) 0:00:00/0.0%\n"
      "Average effective CPS: 0\n\n" +
      std::string(70, '=') + "\n" + ReportTrailer();
  EXPECT_EQ(
      ReadFile("long.txt"),
      DosText(period) + "\n" +  // what remains of the placeholder
          DosText("Personal statistics for the address: "
                  "2:5020/1234.56789012\n\n" +
                  categories +
                  "15 Mar 08:00:01 <= 00000001.PKT       1000   100\n"
                  "15 Mar 09:00:01 <= 00000005.PKT          7     7\n" +
                  rule + "\nSessions (Total/Aborted): 2/1\n" + kBlockHeading +
                  "Netmail       1007/   2/  91          0/   0/   0       "
                  "1007/   2/  91\n" +
                  std::string(70, '-') +
                  "\nTotal         1007/   2/  91          0/   0/   0       "
                  "1007/   2/  91\n\n" +
                  blockTail));
  EXPECT_EQ(
      ReadFile("short.txt"),
      DosText(period) + "\n" +
          DosText("Personal statistics for the address: "
                  "2:5020/1234.5678901\n\n" +
                  categories +
                  "15 Mar 08:30:01 <= 0000BBBB.TU1      3.91K   100\n" + rule +
                  "\nSessions (Total/Aborted): 1/0\n" + kBlockHeading +
                  "Arcmail      3.91K/   1/ 100          0/   0/   0      "
                  "3.91K/   1/ 100\n" +
                  std::string(70, '-') +
                  "\nTotal        3.91K/   1/ 100          0/   0/   0      "
                  "3.91K/   1/ 100\n\n" +
                  blockTail));
}

}  // namespace
