// The banner, the usage text and the order of the whole run.
#include "driver/run.h"

#include <new>

#include "driver/command_line.h"
#include "driver/report_files.h"
#include "platform/platform.h"
#include "platform/run_failures.h"
#include "platform/temp_files.h"
#include "reports/personal_files.h"
#include "reports/summary.h"
#include "scan/dispatcher.h"
#include "scan/log_pass.h"
#include "stats/addr_stats.h"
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

void PrintUsage() {
  PlatConsoleWrite(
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
      "                         (see korvath.doc for more info)\n");
}

void ResetRunState() {
  ResetRunSettings();
  ResetTemplateTable();
  ResetRunTotals();
  ResetDispatcher();
  ReleaseAddrStats();
  ReleasePersonalList();
  PlatResetFailures();
  PlatResetTempNames();
}

namespace {

// The run up to the return of the entry point; the console is flushed by
// the caller on every path.
int RunSteps(int argc, char** argv) {
  ResetRunState();
  PlatCatchSignals();
  PrintBanner();
  if (argc - 1 < 2) {
    PrintUsage();
    return kExitNothingToDo;
  }
  ReadCommandLine(argc, argv, &Settings);
  if (Settings.inputPath.empty() ||
      (Settings.filesListPath.empty() && Settings.summaryPath.empty() &&
       Settings.infoPath.empty() && Settings.addressListPath.empty())) {
    return kExitNothingToDo;
  }
  if (!ReportPathsDistinct(Settings)) return kExitFailed;
  bool logReadWhole = true;
  if (OpenStreams(&Settings) && HoldUnrewindableFilesList(&Settings)) {
    if (!Settings.languagePath.empty()) LoadLanguageFile();
    if (!Settings.addressListPath.empty()) LoadPersonalList();
    ScanLog();
    if (PlatReadFailed(Settings.logStream)) {
      logReadWhole = false;
      PlatReportFailureOnOwnLine("Can't read ", Settings.inputPath);
    }
    if (StatisticsWanted()) WriteSummaryReports();
    CloseReports(&Settings);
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
