// The banner, the usage text and the order of the whole run.
#include "driver/run.h"

#include <new>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/long_options.h"
#include "driver/report_files.h"
#include "platform/platform.h"
#include "platform/run_failures.h"
#include "platform/temp_files.h"
#include "reports/daily_table.h"
#include "reports/html_page.h"
#include "reports/json_report.h"
#include "reports/personal_files.h"
#include "reports/replacement_file.h"
#include "reports/run_model.h"
#include "reports/summary.h"
#include "reports/utf8_text.h"
#include "scan/dispatcher.h"
#include "scan/log_pass.h"
#include "stats/addr_stats.h"
#include "stats/day_stats.h"
#include "stats/pass_counts.h"
#include "stats/personal_list.h"
#include "stats/run_totals.h"
#include "templates/language_file.h"
#include "templates/template_table.h"

void PrintBanner() {
  PlatConsolePrintf("KORVATH: %s\n", ProgramTitle);
  PlatConsolePrintf("Version %s. Compiled:  %s %s\n\n", ProgramVersion,
                    BuildDate, BuildTime);
  PlatConsolePrintf("%s\n", ProgramNotice);
}

namespace {

constexpr char kUsage[] =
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

constexpr char kExtensions[] =
    "\nExtensions, in any position (a log named --x is given as ./--x):\n"
    "         --json=FILE   - the run's numbers, exact, as JSON\n"
    "         --csv=FILE    - the files list as CSV\n"
    "         --daily=FILE  - sessions and bytes per day, a text table\n"
    "         --html=FILE   - one HTML page of days, hours, links, charts\n"
    "         --codepage=N  - code page of the log's names for JSON and CSV\n"
    "                         (437 by default, 850, 866 ...)\n"
    "         --quiet       - no banner, progress or counter; messages on\n"
    "                         standard error\n"
    "         --from=YYYY-MM-DD - count only this day and later ones\n"
    "         --to=YYYY-MM-DD   - count only this day and earlier ones\n"
    "         --help        - this text\n"
    "         --version     - the version line\n"
    "More logs may follow the first, oldest first, read as one log: \"-\" is\n"
    "standard input, and gzip, xz and zstd logs are unpacked as they are read.\n";

}  // namespace

void PrintUsage() { PlatConsoleMessage(kUsage); }

void PrintHelp() {
  PlatConsoleWrite(kUsage);
  PlatConsoleWrite(kExtensions);
}

void PrintVersion() {
  PlatConsoleWrite(std::string("korvath ") + ProgramVersion + "\n");
}

void ResetRunState() {
  ResetRunSettings();
  ResetTemplateTable();
  ResetRunTotals();
  ResetPassCounts();
  ResetDispatcher();
  ReleaseAddrStats();
  ReleasePersonalList();
  PlatResetFailures();
  PlatResetTempNames();
  ResetHints();
  ResetCodePage();
  PlatConsoleSetQuiet(false);
  ResetDayStats();
}

namespace {

// The reports made from the figures of the whole pass, each written to a
// new file and renamed over its path; one that fails is named on the
// console and fails the run, the other is still written.
void WritePassReports(const RunModel& model) {
  ReplacementFile file;
  if (!Settings.dailyPath.empty() &&
      StartReplacement(Settings.dailyPath, &file)) {
    WriteDailyTable(file.stream);
    FinishReplacement(&file);
  }
  if (!Settings.htmlPath.empty() &&
      StartReplacement(Settings.htmlPath, &file)) {
    WriteHtmlPage(file.stream, model);
    FinishReplacement(&file);
  }
}

// The run up to the return of the entry point; the console is flushed by
// the caller on every path.
int RunSteps(int argc, char** argv) {
  ResetRunState();
  PlatCatchSignals();
  // The "--" options are taken out first; the others are read as before.
  std::vector<char*> args;
  std::string problem;
  LongOptionsOutcome outcome =
      TakeLongOptions(argc, argv, &Settings, &args, &problem);
  if (outcome == LongOptionsOutcome::kHelp) {
    PrintHelp();
    return kExitOk;
  }
  if (outcome == LongOptionsOutcome::kVersion) {
    PrintVersion();
    return kExitOk;
  }
  PlatConsoleSetQuiet(Settings.quiet);
  PrintBanner();
  // A "--" option whose value can't be used ends the run before anything
  // is read or written, rather than being ignored as the old options are:
  // no old command line holds one.
  if (outcome == LongOptionsOutcome::kBad) {
    PlatConsoleMessage(problem);
    return kExitBadOption;
  }
  // The bare usage counts every argument, as it always has.
  if (argc - 1 < 2) {
    PrintUsage();
    return kExitNothingToDo;
  }
  int count = static_cast<int>(args.size());
  if (!ReadCommandLine(count, args.data(), &Settings)) return kExitBadOption;
  HintCommandLine(count, args.data(), Settings);
  if (Settings.logPaths.empty() || Settings.logPaths[0].empty() ||
      !ReportsAsked(Settings)) {
    return kExitNothingToDo;
  }
  // A code page the system can't convert ends the run before any file is
  // opened: reports with undecodable names would pass for complete ones.
  if ((!Settings.jsonPath.empty() || !Settings.csvPath.empty()) &&
      !PrepareCodePage(Settings.codePage)) {
    PlatConsoleMessage("Can't convert from code page " +
                       std::to_string(Settings.codePage) + "\n");
    return kExitBadOption;
  }
  if (!ReportPathsDistinct(Settings)) return kExitFailed;
  bool logReadWhole = true;
  if (OpenStreams(&Settings) && HoldUnrewindableFilesList(&Settings)) {
    if (!Settings.languagePath.empty()) LoadLanguageFile();
    if (!Settings.addressListPath.empty()) LoadPersonalList();
    if (!ScanLog()) logReadWhole = false;
    HintAfterPass();
    if (StatisticsWanted()) WriteSummaryReports();
    RunModel model;
    BuildRunModel(&model);
    if (Settings.jsonStream != nullptr) {
      WriteJsonReport(model, Settings.jsonStream);
    }
    CloseReports(&Settings);
    WritePassReports(model);
    PlatConsoleWrite("\nAll done!\n");
  }
  CloseStreams(&Settings);
  ReleaseAddrStats();
  // A log that was not read whole, or a run that could not keep all it
  // counted, replaces no personal file.
  if (PersonalList != nullptr) {
    FinishPersonalFiles(logReadWhole && !PlatRanOutOfMemory());
  }
  // A temporary file whose delete failed gets one more try.
  PlatDeleteTempFiles();
  return PlatRunFailed() ? kExitFailed : kExitOk;
}

// Out of memory outside the places that go on without what they couldn't
// keep: the run ends here, without replacing any personal file.
int EndOnMemoryError() {
  if (!PlatConsoleAtLineStart()) PlatConsoleWrite("\n");
  PlatReportMemoryError();
  PlatDeleteTempFiles();
  // Reports as far as they got; the message names the run.
  CloseStreams(&Settings);
  ReleaseAddrStats();
  ReleasePersonalList();
  return kExitFailed;
}

}  // namespace

int RunKorvath(int argc, char** argv) {
  int status;
  try {
    status = RunSteps(argc, argv);
  } catch (const std::bad_alloc&) {
    status = EndOnMemoryError();
  }
  PlatConsoleFlush();
  return status;
}
