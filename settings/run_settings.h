// The settings of one run, its four streams and the fixed texts of the tool:
// data only. The command line fills the record, every later step of the run
// reads it.
#ifndef KORVATH_SETTINGS_RUN_SETTINGS_H_
#define KORVATH_SETTINGS_RUN_SETTINGS_H_

#include <string>

#include "base/capacities.h"

struct PlatFile;

constexpr int kDefaultCodePage = 437;

struct RunSettings {
  // Paths are kept whole, of any length, in the case they were typed; empty
  // means the option was not given.
  std::string inputPath;        // the log: the first argument
  std::string filesListPath;    // /o:
  std::string summaryPath;      // /s:
  std::string languagePath;     // /l:
  std::string infoPath;         // /i:
  std::string addressListPath;  // /p:
  std::string jsonPath;         // --json=FILE
  std::string csvPath;          // --csv=FILE
  // The DOS code page of the log's bytes, for the texts of the JSON and CSV
  // reports (--codepage=N).
  int codePage = kDefaultCodePage;
  // --quiet: no banner, progress or counter; messages on standard error.
  bool quiet = false;
  char fileTypeFilter[kFileTypeFilterMax] = "NATRF";
  char firstDay[kFirstDayMax] = "??/??/??";
  // Null while not open.
  PlatFile* logStream = nullptr;
  PlatFile* filesListStream = nullptr;
  PlatFile* summaryStream = nullptr;
  PlatFile* infoStream = nullptr;
  PlatFile* jsonStream = nullptr;
  PlatFile* csvStream = nullptr;
};

// The settings of the run in progress.
extern RunSettings Settings;

// Sets every setting to its initial value and every stream to null (streams
// that are open are not closed: close them first).
void ResetRunSettings();

// The shared buffer report lines are formatted into.
extern char ReportLine[kLineBufferSize];

extern const char ProgramTitle[];    // "Brindle file traffic analyzer"
extern const char ProgramVersion[];  // "0.05b4"
extern const char ProgramNotice[];
extern const char BuildDate[];       // "Mmm dd yyyy", as the compiler gives it
extern const char BuildTime[];       // "hh:mm:ss"

#endif  // KORVATH_SETTINGS_RUN_SETTINGS_H_
