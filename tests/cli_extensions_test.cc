// End-to-end tests of the "--" options of the command line and of the
// hints on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "tests/binary_run.h"
#include "tests/test_util.h"

namespace {

const char kLog[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  15 Mar 2002 Brindle\r\n"
    "08:00:00  Address:  2:345/67.8\r\n"
    "08:00:05  Recv: 00001111.PKT (850), CPS: 850\r\n"
    "08:00:20  (+) Session completed\r\n";

TEST(CliExtensions, HelpAndVersionExitZero) {
  ScopedTempDir dir;
  // Anywhere on the line, and before anything else is done.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"--help"}, {"log.txt", "/o:f.txt", "--help"}}) {
    RunResult help = RunInProcess(args);
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_EQ(help.console.find("KORVATH: "), std::string::npos);
    EXPECT_NE(help.console.find("\nUsage:\nKORVATH <infile>"), std::string::npos);
    EXPECT_NE(help.console.find("--json=FILE"), std::string::npos);
    EXPECT_NE(help.console.find("--quiet"), std::string::npos);
  }
  RunResult version = RunInProcess({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  EXPECT_EQ(version.console, "korvath 0.05b4\n");
  EXPECT_TRUE(ListDir(dir.path()).empty());
  // The built binary, as a script runs it.
  EXPECT_EQ(RunBinary({"--help"}).status, 0);
  EXPECT_EQ(RunBinary({"--version"}).status, 0);
}

// --quiet: nothing on standard output, every message on standard error, in
// the order the run makes them.
TEST(CliExtensions, QuietRunsPrintMessagesOnStandardErrorOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string errors;
    int status;
  };
  const Case cases[] = {
      {"an address list that can't be opened",
       {"--quiet", "log.txt", "/s:s.txt", "/p:list.txt"},
       "Can't open list.txt\n", kExitFailed},
      {"a log that can't be opened", {"missing.log", "/o:f.txt", "--quiet"},
       "Can't open missing.log\n", kExitFailed},
      {"a language file that can't be read",
       {"log.txt", "/l:none.lng", "/i:i.txt", "--quiet"},
       "Can't read language info from none.lng\n", kExitFailed},
      // A bare call still shows its usage, where the messages go.
      {"too few arguments", {"--quiet"}, "\nUsage:\n", kExitNothingToDo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("log.txt", kLog);
    RunResult run = RunInProcess(c.args);
    EXPECT_EQ(run.console, "");
    EXPECT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.substr(0, c.errors.size()), c.errors);
    EXPECT_EQ(run.status, c.status);
  }
  // The reports are the same as without --quiet.
  ScopedTempDir dir;
  WriteFile("log.txt", kLog);
  RunInProcess({"log.txt", "/s:loud.txt"});
  RunInProcess({"log.txt", "/s:quiet.txt", "--quiet"});
  EXPECT_EQ(ReadFile("quiet.txt"), ReadFile("loud.txt"));
  EXPECT_NE(ReadFile("quiet.txt"), "");
  // The built binary, its standard output redirected as cron does (by the
  // POSIX shell, which a Windows build has not).
  if (RunShell("exit 0") != 0) return;
  EXPECT_EQ(RunShell(ShellQuoted(KORVATH_BINARY) +
                     " --quiet log.txt /s:bin.txt > out.txt 2> err.txt"),
            0);
  EXPECT_EQ(ReadFile("out.txt"), "");
  EXPECT_EQ(ReadFile("err.txt"), "");
  EXPECT_EQ(ReadFile("bin.txt"), ReadFile("loud.txt"));
}

// The "--" options are taken from any place; the first other argument is
// the log, and the old arguments mean what they meant.
TEST(CliExtensions, LongOptionsInAnyPosition) {
  ScopedTempDir dir;
  WriteFile("log.txt", kLog);
  RunResult first = RunInProcess({"--csv=first.csv", "log.txt", "/o:f.txt"});
  RunResult last = RunInProcess({"log.txt", "/o:g.txt", "--csv=last.csv"});
  EXPECT_EQ(first.status, kExitOk);
  EXPECT_EQ(ReadFile("first.csv"), ReadFile("last.csv"));
  EXPECT_EQ(ReadFile("f.txt"), ReadFile("g.txt"));
  EXPECT_EQ(first.console, last.console);
  // JSON alone is a report of its own.
  RunResult json = RunInProcess({"log.txt", "--json=only.json"});
  EXPECT_EQ(json.status, kExitOk);
  EXPECT_NE(ReadFile("only.json").find("\"schema\": 2"), std::string::npos);
  // A log whose name begins with "--" is named with its folder.
  WriteFile("--odd.log", kLog);
  EXPECT_EQ(RunInProcess({"./--odd.log", "--csv=odd.csv"}).status, kExitOk);
  EXPECT_EQ(ReadFile("odd.csv"), ReadFile("last.csv"));
}

TEST(CliExtensions, BadValuesEndTheRunWithAMessage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--codepage=x", "Can't read code page x\n"},
      {"--json", "Option --json needs a value: --json=FILE\n"},
      {"--codepage", "Option --codepage needs a value: --codepage=N\n"},
  };
  for (const auto& [arg, message] : cases) {
    SCOPED_TRACE(arg);
    ScopedTempDir dir;
    WriteFile("log.txt", kLog);
    RunResult run = RunInProcess({"log.txt", "/o:f.txt", arg});
    EXPECT_EQ(run.status, kExitBadOption);
    EXPECT_EQ(run.console, BannerText() + message);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"log.txt"});
  }
}

// Each hint in its case, once, and on standard error only: standard output
// is what it was without the hint.
TEST(CliExtensions, HintsOnStandardErrorOnce) {
  const char kNoSession[] =
      "no session recognised in 2 timed lines; is the log written in another "
      "language? see /l:\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* log;
    std::string errors;
  };
  const Case cases[] = {
      {"a good run", {"log.txt", "/o:f.txt", "/s:s.txt", "/NATRF"}, kLog, ""},
      {"an empty filter", {"log.txt", "/o:f.txt", "/"}, kLog, ""},
      {"a dash option",
       {"log.txt", "-o", "f.txt", "-s", "s.txt"},
       kLog,
       "unknown option -o; options are written /o:FILE\n"},
      {"a dash option of no letter", {"log.txt", "/o:f.txt", "-x"}, kLog,
       "unknown option -x; options begin with \"/\", see --help\n"},
      {"an unknown long option", {"log.txt", "/o:f.txt", "--frob", "--zap"},
       kLog, "unknown option --frob; see --help\n"},
      {"a filter of no category", {"log.txt", "/o:f.txt", "/s", "summary.txt"},
       kLog,
       "file-type filter \"S\" holds no known category; did you mean "
       "/s:FILE?\n"},
      {"a filter of no category nor option", {"log.txt", "/o:f.txt", "/XYZ"},
       kLog, "file-type filter \"XYZ\" holds no known category\n"},
      {"a filter with some categories", {"log.txt", "/o:f.txt", "/NAX"}, kLog,
       "file-type filter \"NAX\" holds letters outside NATRF\n"},
      {"a log in another language",
       {"log.txt", "/o:f.txt"},
       "08:00:00  Adresse:  2:345/67.8\r\n08:00:20  (+) Sitzung beendet\r\n",
       kNoSession},
      // The first argument is the log, whatever its name.
      {"a log named with a dash", {"-log.txt", "/o:f.txt"}, kLog, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile(c.args[0], c.log);
    RunResult run = RunInProcess(c.args);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.console.find("unknown option"), std::string::npos);
    EXPECT_EQ(run.console.find("file-type filter"), std::string::npos);
    EXPECT_EQ(run.console.find("no session"), std::string::npos);
  }
}

}  // namespace
