// End-to-end tests of the command line and the run sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "tests/binary_run.h"
#include "tests/test_util.h"

namespace {

// The tests compare this text whole, so a change to the tool's usage, even in its spacing, must be
// repeated here.
const char kUsage[] =
    "\nUsage:\n"
    "KORVATH <infile> {/o:<outfile>|/s:<statfile>|/i:<infofile>|/p:<addrlist>}\n"
    "                  [/l:lngfile] [dd/mm/yy] [/NATFR]\n"
    "Where:\n"
    "         <infile>      - input file (Brindle log format)\n"
    "         /o:<outfile>  - files list\n"
    "         /s:<statfile> - traffic summary\n"
    "         /i:<infofile> - short traffic info\n"
    "         /p:<addrlist> - address list for personal information files\n"
    "         [/l:lngfile]  - Brindle .lng file (optional)\n"
    "         [dd/mm/yy]    - the first day of the log file in dd/mm/yy\n"
    "                         format (see korvath.doc for more info)\n"
    "         [/NATFR]      - logged file types (optional)\n"
    "                         (see korvath.doc for more info)\n";

TEST(Cli, OneArgumentPrintsUsageOnly) {
  ScopedTempDir dir;
  RunResult result = RunInProcess({"log.txt"});
  EXPECT_EQ(result.console, BannerText() + kUsage);
  EXPECT_EQ(result.status, kExitNothingToDo);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(Cli, NothingToDoEndsSilentlyAfterBanner) {
  // The first three cases name a log but no report; the last names a report but has an empty log
  // name. Either lack ends the run with the banner alone, without the usage.
  const std::vector<std::vector<std::string>> cases = {
      {"log.txt", "/L:x.lng"},
      {"log.txt", "05/03/99"},
      {"log.txt", "/NA"},
      {"", "/o:files.txt"},
  };
  for (const auto& args : cases) {
    // The second argument labels the case, since the first is the same in three cases and empty in
    // the fourth.
    SCOPED_TRACE(args[1]);
    ScopedTempDir dir;
    WriteFile("log.txt", "");
    RunResult result = RunInProcess(args);
    EXPECT_EQ(result.console, BannerText());
    EXPECT_EQ(result.status, kExitNothingToDo);
    // The log was put there by the test itself, so a folder holding just that name proves that no
    // report was created, not even files.txt in the last case.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"log.txt"});
  }
}

TEST(Cli, LogThatCannotBeOpenedCreatesNoReport) {
  ScopedTempDir dir;
  // Two reports are asked for, yet neither may appear: the log has to be opened before any report
  // is created.
  RunResult result = RunInProcess({"missing.log", "/o:files.txt", "/s:s.txt"});
  EXPECT_EQ(result.console, BannerText() + "Can't open missing.log\n");
  EXPECT_EQ(result.status, kExitFailed);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(Cli, ReportThatCannotBeCreatedLeavesEarlierOnesEmpty) {
  ScopedTempDir dir;
  WriteFile("log.txt", "12:00:00  Address:  2:5020/1\r\n");
  // The folder nodir doesn't exist, so the second report fails. By then files.txt has been
  // created, but i.txt has not been reached.
  RunResult result =
      RunInProcess({"log.txt", "/o:files.txt", "/s:nodir/s.txt", "/i:i.txt"});
  EXPECT_EQ(result.console, BannerText() + "Can't open nodir/s.txt\n");
  EXPECT_EQ(result.status, kExitFailed);
  // The log holds a timed line, yet the first report stays empty: the run ends before any log
  // content is written to it.
  EXPECT_EQ(ReadFile("files.txt"), "");
  EXPECT_FALSE(FileExists("i.txt"));
}

// The console is buffered; what the binary prints on an early end must
// still reach standard output.
TEST(Cli, BinaryPrintsBannerAndUsageOnEarlyEnds) {
  ScopedTempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string console;
  } cases[] = {
      {{"log.txt"}, BannerText() + kUsage},
      {{"log.txt", "/l:x.lng"}, BannerText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    BinaryResult result = RunBinary(c.args);
    EXPECT_EQ(result.status, kExitNothingToDo);
    const std::string& console = result.console;
    // The banner's build date and time are those of the binary.
    EXPECT_EQ(console.substr(0, 40), c.console.substr(0, 40));
    // A different build date and time may change characters of the banner but not its length, so
    // the sizes must still agree.
    EXPECT_EQ(console.size(), c.console.size());
    // From the first blank line on, the texts must match exactly. Both must contain one, as substr
    // throws std::out_of_range when find gives npos.
    EXPECT_EQ(console.substr(console.find("\n\n")),
              c.console.substr(c.console.find("\n\n")));
  }
}

}  // namespace
