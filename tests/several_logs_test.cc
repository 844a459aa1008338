// End-to-end runs over several logs read as one: a log cut into pieces,
// compressed pieces, standard input, a Ctrl-Z in a piece, a log that can't
// be opened, damaged compressed data, and the days of --from and --to.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "scan/log_pass.h"
#include "tests/packed_data.h"
#include "tests/test_util.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
  int status = -1;
  std::string console;
  std::string errors;
  std::map<std::string, std::string> reports;  // every file the run wrote
};

const std::vector<std::string> kReportArgs = {
    "/o:files.txt", "/s:summary.txt", "/i:info.txt", "/p:addrlist.txt"};

// The example log as lines, each with its CR LF: three days, a session
// across midnight with a batch transfer pending at the roll-over.
std::vector<std::string> ExampleLines() {
  std::string log = ReadFile(SourcePath("examples/brindle.log"));
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    end = end == std::string::npos ? log.size() : end + 1;
    lines.push_back(log.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t from,
                 size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < lines.size(); ++i) text += lines[i];
  return text;
}

// Runs the tool in a fresh folder holding files, with args and the report
// options; gives what it wrote besides them.
Outcome RunOver(const Files& files, std::vector<std::string> args) {
  ScopedTempDir dir;
  std::map<std::string, bool> given{{"addrlist.txt", true}};
  WriteFile("addrlist.txt", ReadFile(SourcePath("examples/addrlist.txt")));
  for (const auto& [name, bytes] : files) {
    WriteFile(name, bytes);
    given[name] = true;
  }
  args.insert(args.end(), kReportArgs.begin(), kReportArgs.end());
  RunResult result = RunInProcess(args);
  Outcome outcome{result.status, result.console, result.errors, {}};
  for (const std::string& name : ListDir(dir.path())) {
    if (!given.count(name)) outcome.reports[name] = ReadFile(name);
  }
  return outcome;
}

Outcome RunOverWhole(const std::string& log,
                     std::vector<std::string> extra = {}) {
  extra.insert(extra.begin(), "whole.log");
  return RunOver({{"whole.log", log}}, extra);
}

void ExpectSame(const Outcome& got, const Outcome& wanted) {
  EXPECT_EQ(got.status, wanted.status);
  EXPECT_EQ(got.console, wanted.console);
  EXPECT_EQ(got.errors, wanted.errors);
  EXPECT_EQ(got.reports, wanted.reports);
}

// The rows of a files list: the lines that start with a date.
std::vector<std::string> RowsOf(const std::string& filesList) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < filesList.size();) {
    size_t end = filesList.find('\n', at);
    end = end == std::string::npos ? filesList.size() : end + 1;
    std::string line = filesList.substr(at, end - at);
    if (line.size() > 6 && line[0] >= '0' && line[0] <= '9' && line[2] == ' ')
      rows.push_back(line);
    at = end;
  }
  return rows;
}

// Every cut at a line end, in two logs, gives the reports and the console
// of the whole log: the midnight roll-over, the pending batch transfer and
// the session in progress run on from the first log into the second. The
// first piece is plain, gzip, xz or zstd in turn.
TEST(SeveralLogs, CutAtAnyLineEndGiveTheWholeLogsRun) {
  std::vector<std::string> lines = ExampleLines();
  Outcome whole = RunOverWhole(Join(lines, 0, lines.size()));
  ASSERT_EQ(whole.status, kExitOk);
  ASSERT_EQ(whole.reports.size(), 6u);  // three reports, three personal files
  for (size_t cut = 1; cut < lines.size(); ++cut) {
    SCOPED_TRACE("cut before line " + std::to_string(cut + 1));
    std::string first = Join(lines, 0, cut);
    switch (cut % 4) {
      case 1: first = GzipOf(first); break;
      case 2: first = XzOf(first); break;
      case 3: first = ZstdOf(first); break;
      default: break;
    }
    Outcome pieces = RunOver({{"mailer.log.1", first},
                              {"mailer.log", Join(lines, cut, lines.size())}},
                             {"mailer.log.1", "mailer.log"});
    ExpectSame(pieces, whole);
  }
}

// Through the binary: four pieces, the first two gzip members in one file
// (as `cat a.gz b.gz` makes them), one on standard input, one zstd piece
// whose name says nothing of it.
TEST(SeveralLogs, PiecesOnStandardInputAndCompressedGiveTheWholeLogsRun) {
  std::vector<std::string> lines = ExampleLines();
  auto run = [](const Files& files, const std::string& logArgs,
                const std::string& input) {
    ScopedTempDir dir;
    WriteFile("addrlist.txt", ReadFile(SourcePath("examples/addrlist.txt")));
    for (const auto& [name, bytes] : files) WriteFile(name, bytes);
    std::string command = std::string(KORVATH_BINARY) + " " + logArgs;
    for (const std::string& arg : kReportArgs) command += " " + arg;
    command += " < " + input + " > console.txt 2> errors.txt";
    Outcome outcome;
    outcome.status = WEXITSTATUS(std::system(command.c_str()));
    outcome.console = ReadFile("console.txt");
    outcome.errors = ReadFile("errors.txt");
    for (const char* name :
         {"files.txt", "summary.txt", "info.txt", "hub52.txt", "node56.txt",
          "point7.txt"}) {
      outcome.reports[name] = ReadFile(name);
    }
    return outcome;
  };
  Outcome whole = run({{"whole.log", Join(lines, 0, lines.size())}},
                      "whole.log", "/dev/null");
  ASSERT_EQ(whole.status, kExitOk);
  Outcome pieces = run(
      {{"old.log.gz", GzipOf(Join(lines, 0, 15)) + GzipOf(Join(lines, 15, 33))},
       {"middle.log", Join(lines, 33, 60)},
       {"new.log", ZstdOf(Join(lines, 60, lines.size()))}},
      "old.log.gz - new.log", "middle.log");
  ExpectSame(pieces, whole);
}

// Each log is a text stream of its own: a Ctrl-Z ends its data and the next
// log goes on; a last line without a line end is a whole line.
TEST(SeveralLogs, EachLogEndsItsOwnData) {
  std::vector<std::string> lines = ExampleLines();
  Outcome whole = RunOverWhole(Join(lines, 0, lines.size()));
  const size_t cut = 30;  // after a plain transfer line, in a session
  std::string first = Join(lines, 0, cut);
  struct Case {
    const char* name;
    std::string first;
  } cases[] = {
      {"a Ctrl-Z ends the first log",
       first + "\x1A" + "23:00:00  Address:  9:9/9\r\n"},
      {"a Ctrl-Z in gzip data ends it",
       GzipOf(first + "\x1A" + "23:00:00  Address:  9:9/9\r\n")},
      {"a last line without its line end",
       first.substr(0, first.size() - 2)},
  };
  for (const Case& c : cases) {
    // With workers, and with none, as on a machine of one processor.
    for (int workers : {-1, 0}) {
      SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
      LogPassWorkers = workers;
      Outcome pieces = RunOver({{"a.log", c.first},
                                {"b.log", Join(lines, cut, lines.size())}},
                               {"a.log", "b.log"});
      LogPassWorkers = -1;
      ExpectSame(pieces, whole);
    }
  }
}

// Every log is opened before any report is created: one that can't be
// opened ends the run as it does for the first, the reports of an earlier
// run left as they were.
TEST(SeveralLogs, LogThatCannotBeOpenedEndsTheRunBeforeAnyReport) {
  struct Case {
    std::vector<std::string> logs;
    const char* named;
  } cases[] = {
      {{"a.log", "missing.log", "b.log"}, "missing.log"},
      {{"a.log", "b.log", "nodir/c.log"}, "nodir/c.log"},
      {{"-", "a.log", "-"}, "-"},  // standard input is read once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    ScopedTempDir dir;
    WriteFile("a.log", "12:00:00  Address:  2:5020/1\r\n");
    WriteFile("b.log", "12:00:00  Address:  2:5020/2\r\n");
    WriteFile("files.txt", "old");
    std::vector<std::string> args = c.logs;
    args.insert(args.end(), {"/o:files.txt", "/s:summary.txt"});
    RunResult result = RunInProcess(args);
    EXPECT_EQ(result.console,
              BannerText() + "Can't open " + c.named + "\n");
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_EQ(ReadFile("files.txt"), "old");
    EXPECT_FALSE(FileExists("summary.txt"));
  }
}

// Damaged compressed data: one line on standard error names the log and
// what was wrong, the data before the damage counts, the run goes on to the
// next log and completes the reports, and the status says it.
TEST(SeveralLogs, DamagedCompressedLogCountsWhatCameBefore) {
  std::vector<std::string> lines = ExampleLines();
  const size_t cut = 40;
  std::string head = Join(lines, 0, cut);
  std::string rest = Join(lines, cut, lines.size());
  std::string gzip = GzipOf(rest);
  std::string corrupt = gzip;
  corrupt[corrupt.size() / 2] = static_cast<char>(~corrupt[corrupt.size() / 2]);
  struct Case {
    std::string log;  // whole data of head, then damaged data of the rest
    const char* what;
  } cases[] = {
      {GzipOf(head) + gzip.substr(0, gzip.size() / 2), "truncated gzip data"},
      {GzipOf(head) + gzip.substr(0, 5), "truncated gzip data"},
      {GzipOf(head) + corrupt, "corrupt gzip data"},
      {GzipOf(head) + "garbage after the member", "corrupt gzip data"},
      {XzOf(head) + XzOf(rest).substr(0, 200), "truncated xz data"},
      {ZstdOf(head) + ZstdOf(rest).substr(0, 200), "truncated zstd data"},
      {ZstdOf(head) + "\x28\xB5\x2F\xFD" + std::string(20, 'x'),
       "corrupt zstd data"},
  };
  Outcome before = RunOverWhole(head);
  std::vector<std::string> rowsBefore = RowsOf(before.reports["files.txt"]);
  ASSERT_FALSE(rowsBefore.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome damaged = RunOver({{"old.log", c.log}, {"new.log", "12:00:00  x\r\n"}},
                              {"old.log", "new.log"});
    EXPECT_EQ(damaged.status, kExitFailed);
    EXPECT_EQ(damaged.errors.rfind("Damaged log old.log: " + std::string(c.what), 0),
              0u)
        << damaged.errors;
    EXPECT_EQ(damaged.errors.find('\n'), damaged.errors.size() - 1);
    EXPECT_NE(damaged.console.find("\nAll done!\n"), std::string::npos);
    std::vector<std::string> rows = RowsOf(damaged.reports["files.txt"]);
    ASSERT_GE(rows.size(), rowsBefore.size());
    rows.resize(rowsBefore.size());
    EXPECT_EQ(rows, rowsBefore);
    // Completed: the footer and the period line after the rows.
    EXPECT_NE(damaged.reports["files.txt"].find("Total files"), std::string::npos);
    EXPECT_NE(damaged.reports["summary.txt"], "");
  }
}

// --from and --to count the timed lines of those days only: the reports
// are those of the log cut by hand to the same days, whether it is given
// whole or in pieces.
TEST(SeveralLogs, ChosenDaysCountWhatTheLogCutToThemCounts) {
  std::vector<std::string> lines = ExampleLines();
  const size_t tenth = 50;  // the date line of 10 Mar 2002
  ASSERT_NE(lines[tenth].find("10 Mar 2002"), std::string::npos);
  struct Case {
    std::vector<std::string> days;
    size_t from;  // the hand-cut log: lines from .. to
    size_t to;
  } cases[] = {
      {{"--from=2002-03-10"}, tenth, lines.size()},
      {{"--to=2002-03-09"}, 0, tenth},
      {{"--from=2002-03-08", "--to=2002-03-10"}, 0, lines.size()},
      {{"--from=2002-03-11"}, 0, 0},
      {{"--to=2002-03-07"}, 0, 0},
  };
  std::string log = Join(lines, 0, lines.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days[0]);
    Outcome byHand = RunOverWhole(Join(lines, c.from, c.to));
    Outcome chosen = RunOverWhole(log, c.days);
    EXPECT_EQ(chosen.status, kExitOk);
    EXPECT_EQ(chosen.errors, "");
    EXPECT_EQ(chosen.reports, byHand.reports);
    std::vector<std::string> args = {"a.log", "b.log"};
    args.insert(args.end(), c.days.begin(), c.days.end());
    Outcome inPieces = RunOver(
        {{"a.log", GzipOf(Join(lines, 0, 45))},
         {"b.log", Join(lines, 45, lines.size())}},
        args);
    EXPECT_EQ(inPieces.reports, byHand.reports);
  }
}

// A session that starts before the chosen day counts what it does in it:
// exactly the transfers of that day are listed, the one completed just
// after midnight in a session of the day before among them.
TEST(SeveralLogs, ChosenDayCountsExactlyItsTransfers) {
  std::vector<std::string> lines = ExampleLines();
  std::string log = Join(lines, 0, lines.size());
  std::vector<std::string> ninth;
  for (const std::string& row :
       RowsOf(RunOverWhole(log).reports["files.txt"])) {
    if (row.compare(0, 6, "09 Mar") == 0) ninth.push_back(row);
  }
  ASSERT_EQ(ninth.size(), 4u);
  Outcome chosen = RunOverWhole(log, {"--from=2002-03-09", "--to=2002-03-09"});
  EXPECT_EQ(RowsOf(chosen.reports["files.txt"]), ninth);
  EXPECT_NE(chosen.reports["files.txt"].find(
                "File Traffic from 09 Mar - 00:00:01 to 09 Mar - 07:32:03"),
            std::string::npos);
}

// A log whose timed lines come before any date can't be placed in days:
// said once on standard error, nothing counted.
TEST(SeveralLogs, ChosenDaysWithoutDateLinesCountNothing) {
  std::string log;
  for (const std::string& line : ExampleLines()) {
    if (line[0] != '\xC4') log += line;
  }
  Outcome chosen = RunOverWhole(log, {"--from=2002-03-08"});
  EXPECT_EQ(chosen.status, kExitOk);
  EXPECT_EQ(chosen.errors,
            "Timed lines before any date line can't be placed in "
            "--from/--to: they are not counted\n");
  EXPECT_EQ(chosen.reports, RunOverWhole("").reports);
}

// A day that is no day ends the run before any log or report is opened.
TEST(SeveralLogs, ChosenDayThatIsNoDayEndsTheRun) {
  ScopedTempDir dir;
  WriteFile("a.log", "12:00:00  Address:  2:5020/1\r\n");
  RunResult result = RunInProcess({"a.log", "--to=2002-02-30", "/o:files.txt"});
  EXPECT_EQ(result.status, kExitBadOption);
  EXPECT_EQ(result.console, BannerText());
  EXPECT_EQ(result.errors, "Bad day in --to=2002-02-30: give it as YYYY-MM-DD\n");
  EXPECT_FALSE(FileExists("files.txt"));
}

}  // namespace
