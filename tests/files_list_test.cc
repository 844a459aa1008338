// End-to-end tests of the files list: small logs through the whole tool, the
// list compared byte for byte, period line, rows and footer included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "tests/test_util.h"

namespace {

// Feeds short synthetic logs to the tool in process and checks the report files or console text it
// produces. The tests work in a scratch folder, which has to be set up before the first file is
// written because the names are relative. They then write the log, run the tool with its arguments
// and read back the result. The session log and its expected list are shared constants assembled
// from common heading and footer pieces, so a change to either log or layout affects several tests
// at once.
const char kSeparator[] = "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";

// The list without a category filter. A filtered run replaces only the first lines of this block
// with its category names; the column heading and the rule stay the same.
const char kHeadingAll[] =
    "File categories: All\r\n"
    "\r\n"
    "  Date     Time              Address            File       Size   CPS\r\n"
    "---------------------------------------------------------------------\r\n";

// The footer with the three value lines: files, traffic, averages, each as
// the three right-aligned columns after the 32 blanks.
std::string Footer(const char* files, const char* traffic,
                   const char* averages) {
  // As wide as the label "Total files in categories found:", so the values start right under the
  // dashes.
  const std::string indent(32, ' ');
  return std::string(
             "---------------------------------------------------------------------\r\n"
             "Total files in categories found:    Total      Sent  Received\r\n"
             "                                -----------------------------\r\n") +
         indent + files + "\r\n\r\n" +
         "Total traffic in categories    :    Total      Sent  Received\r\n"
         "                                -----------------------------\r\n" +
         indent + traffic + "\r\n\r\n" +
         "Average CPS in categories      :  Average   Sending Receiving\r\n"
         "                                -----------------------------\r\n" +
         indent + averages + "\r\n\r\n" +
         "---------------------------------------------------------------------\r\n"
         "Brindle file traffic analyzer. Version 0.05b4\r\n" +
         ProgramNotice + "\r\n";
}

// The three columns are 9, 10 and 10 characters wide, 29 in all like the dashed rule above them.
// Callers pass the blanks themselves, since Footer does no padding.
const char kZeroFiles[] = "        0         0         0";
const char kZeroTraffic[] = "        0         0         0";

// Sessions of every kind over a midnight: a plain session (a batch start
// locked out), a batch session with a replaced start, a completion line of
// the other direction, one with nothing pending and a locked-out plain line,
// an address line inside a session, a keyboard abort, a non-numeric address.
const std::string kSessionsLog =
    std::string(kSeparator) + "  8 Mar 2002, Brindle 1.20 started\r\n" +
    "21:58:02  Brindle 1.20 up, line 1\r\n"
    "22:10:50  Address:  2:5020/52\r\n"
    "22:10:51  Sent: 0000FFFF.PKT (2345), CPS: 1172\r\n"
    "22:10:53  Recv: 00AB12CD.MO0 (45678), CPS: 2100\r\n"
    "22:10:54  ZRecv-1: C:\\IN\\LOCKED.PKT (100)\r\n"
    "22:11:56  (+) Session completed\r\n"
    "22:11:56  (%) Traffic: 2345/45678, on-line 0:01:06\r\n"
    "23:50:07  Address:  2:5020/1042.7\r\n"
    "23:50:09  ZRecv-1: C:\\BRINDLE\\IN\\12345678.PKT (1024)\r\n"
    "23:50:10  ZRecv-2: C:\\BRINDLE\\IN\\FILEECHO.TIC (512)\r\n"
    "23:50:11  Sending completed, average CPS: 400\r\n"
    "23:50:11  Receiving completed, average CPS: 400\r\n"
    "23:50:12  Recv: PLAIN.ZIP (10), CPS: 10\r\n"
    "23:50:12  ZSend-1: C:\\BRINDLE\\OUT\\0000FFFF.SU1 (204800)\r\n"
    "23:59:59  Sending completed, average CPS: 1900\r\n"
    "00:00:01  ZSend-2: D:\\FILES\\readme.txt (0)\r\n"
    "00:00:01  Sending completed, average CPS: 0\r\n"
    "00:00:02  (!) Session aborted\r\n"
    "00:00:02  (%) Traffic: 1536/205312, on-line 0:09:55\r\n"
    "07:30:40  Address:  2:5020/52\r\n"
    "07:30:41  Address:  1:234/56\r\n"
    "07:31:45  Sent: FILES.REQ (28), CPS: 28\r\n"
    "07:31:49  Recv: 0000FFFF.WE3 (30720), CPS: 2800\r\n"
    "07:32:00  (!) Session aborted from keyboard\r\n"
    "09:15:00  Address:  Unknown\r\n"
    "09:15:06  Recv: 12AB34CD.PKT (3000), CPS: 1200\r\n"
    "09:15:09  Recv: X.TIC (1), CPS: 0\r\n"
    "09:16:00  (+) Session completed\r\n";

const std::string kSessionsRows =
    "08 Mar 22:10:51            2:5020/52 <= 0000FFFF.PKT      2.29K  1172\r\n"
    "08 Mar 22:10:53            2:5020/52 => 00AB12CD.MO0      44.6K  2100\r\n"
    "08 Mar 23:50:11        2:5020/1042.7 => FILEECHO.TIC        512   400\r\n"
    "08 Mar 23:59:59        2:5020/1042.7 <= 0000FFFF.SU1       200K  1900\r\n"
    "09 Mar 00:00:01        2:5020/1042.7 <=   README.TXT          0     0\r\n"
    "09 Mar 07:31:45             1:234/56 <=    FILES.REQ         28    28\r\n"
    "09 Mar 07:31:49             1:234/56 => 0000FFFF.WE3      30.0K  2800\r\n"
    "09 Mar 09:15:06              Unknown => 12AB34CD.PKT      2.93K  1200\r\n"
    "09 Mar 09:15:09              Unknown =>        X.TIC          1     0\r\n";

// Must stay below the strings it is built from, as they are initialised in order of definition.
// The averages are bytes divided by summed transfer time, not a mean of the CPS column: the sent
// files make 207173 bytes, and 2345/1172 + 204800/1900 + 28/28 is about 110.79 s, which gives 1869
// with the fraction dropped. Rows with 0 CPS add no time but still count as files, hence 4 sent
// and 5 received.
const std::string kSessionsList =
    "File Traffic from 08 Mar - 21:58:02 to 09 Mar - 09:16:00\r\n\r\n" +
    std::string(kHeadingAll) + kSessionsRows +
    Footer("        9         4         5", "     280K      202K     78.0K",
           "     1949      1869      2189");

TEST(FilesList, ListsEverySessionKind) {
  // The second run also asks for the summary and the info report; producing them must not change a
  // byte of the files list.
  const std::vector<std::vector<std::string>> runs = {
      {"log.txt", "/o:files.txt"},
      {"log.txt", "/o:files.txt", "/s:summary.txt", "/i:info.txt"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args.size());
    // A new folder for each run, so the second comparison can't pass on the list left by the
    // first.
    ScopedTempDir dir;
    WriteFile("log.txt", kSessionsLog);
    RunInProcess(args);
    EXPECT_EQ(ReadFile("files.txt"), kSessionsList);
  }
}

TEST(FilesList, EmptyLogAndLogWithoutTransfers) {
  // Without a date line the day and month stay as question marks. With no timed line either, the
  // two ends of the period differ: the start keeps its placeholder, the end shows 00:00:00. In the
  // short case "12:34:5" is filled up with one blank to eight characters, so two blanks come
  // before "to".
  const struct {
    const char* name;
    std::string log;
    std::string list;
  } cases[] = {
      {"no lines", "",
       "File Traffic from ?? ??? - ??:??:?? to ?? ??? - 00:00:00\r\n\r\n" +
           std::string(kHeadingAll) +
           Footer(kZeroFiles, kZeroTraffic, "        0         0         0")},
      {"no transfers",
       std::string(kSeparator) + "  18 Mar 1999, Brindle started\r\n" +
           "08:00:00  Brindle up\r\n"
           "08:00:05  Address:  2:50/1\r\n"
           "08:00:09  (+) Session completed\r\n"
           "08:00:09  (%) Traffic: 0/0, on-line 0:00:04\r\n",
       "File Traffic from 18 Mar - 08:00:00 to 18 Mar - 08:00:09\r\n\r\n" +
           std::string(kHeadingAll) +
           Footer(kZeroFiles, kZeroTraffic, "        0         0         0")},
      // A time stamp cut short by its line end: the period line still takes
      // exactly the bytes of the placeholder.
      {"short timed line", "12:34:5\r\n",
       "File Traffic from ?? ??? - 12:34:5  to ?? ??? - 12:34:5 \r\n\r\n" +
           std::string(kHeadingAll) +
           Footer(kZeroFiles, kZeroTraffic, "        0         0         0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("log.txt", c.log);
    RunInProcess({"log.txt", "/o:files.txt"});
    EXPECT_EQ(ReadFile("files.txt"), c.list);
  }
}

TEST(FilesList, FilterNaListsNetmailAndArcmailOnly) {
  ScopedTempDir dir;
  WriteFile("log.txt", kSessionsLog);
  RunInProcess({"log.txt", "/o:files.txt", "/NA"});
  EXPECT_EQ(
      ReadFile("files.txt"),
      "File Traffic from 08 Mar - 21:58:02 to 09 Mar - 09:16:00\r\n\r\n"
      "File categories: NetMail\r\n"
      "                 ARCMail\r\n"
      "                 \r\n"
      "  Date     Time              Address            File       Size   CPS\r\n"
      "---------------------------------------------------------------------\r\n"
      "08 Mar 22:10:51            2:5020/52 <= 0000FFFF.PKT      2.29K  1172\r\n"
      "08 Mar 22:10:53            2:5020/52 => 00AB12CD.MO0      44.6K  2100\r\n"
      "08 Mar 23:59:59        2:5020/1042.7 <= 0000FFFF.SU1       200K  1900\r\n"
      "09 Mar 07:31:49             1:234/56 => 0000FFFF.WE3      30.0K  2800\r\n"
      "09 Mar 09:15:06              Unknown => 12AB34CD.PKT      2.93K  1200\r\n" +
          Footer("        5         2         3", "     279K      202K     77.5K",
                 "     1975      1886      2254"));
}

// The /NA filter acts on the files list alone; the personal file follows the letters in its own
// line of the address list, here T.
TEST(FilesList, FilteredOutTransferStillGoesToThePersonalFile) {
  ScopedTempDir dir;
  WriteFile("log.txt", kSessionsLog);
  WriteFile("addr.txt", "2:5020/1042.7 point7.txt T\r\n");
  RunInProcess({"log.txt", "/o:files.txt", "/p:addr.txt", "/NA"});
  EXPECT_EQ(ReadFile("files.txt").find("FILEECHO.TIC"), std::string::npos);
  // The leading line end ties the match to the start of a row. Personal rows have no address
  // column, so the arrow follows the time directly.
  EXPECT_NE(ReadFile("point7.txt")
                .find("\r\n08 Mar 23:50:11 <= FILEECHO.TIC        512   400\r\n"),
            std::string::npos);
}

// A slash without letters selects no category. The report is still created, but not even the
// period line, heading or footer is written.
TEST(FilesList, EmptyFilterLeavesTheFileEmpty) {
  ScopedTempDir dir;
  WriteFile("log.txt", kSessionsLog);
  RunInProcess({"log.txt", "/o:files.txt", "/"});
  EXPECT_TRUE(FileExists("files.txt"));
  EXPECT_EQ(ReadFile("files.txt"), "");
}

// The counter is redrawn in place: eight backspaces, then the number right-aligned in eight
// characters, over the eight blanks printed at first. The date line and the blank line are counted
// too, so three lines of log give 1, 2 and 3.
TEST(FilesList, ConsoleShowsProgressAndEnd) {
  ScopedTempDir dir;
  WriteFile("log.txt", std::string(kSeparator) + "  8 Mar 2002\r\n" +
                           "\r\n"
                           "21:58:02  Brindle up\r\n");
  RunResult result = RunInProcess({"log.txt", "/o:files.txt"});
  EXPECT_EQ(result.console,
            BannerText() +
                "\nProcessing log...\n"
                "Line:         "
                "\b\b\b\b\b\b\b\b       1"
                "\b\b\b\b\b\b\b\b       2"
                "\b\b\b\b\b\b\b\b       3"
                "\nProcessed.\n"
                "\nAll done!\n");
}

}  // namespace
