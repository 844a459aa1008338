// The settings of one run, its four streams and the fixed texts of the tool:
// data only. The command line fills the record, every later step of the run
// reads it.
#ifndef KORVATH_SETTINGS_RUN_SETTINGS_H_
#define KORVATH_SETTINGS_RUN_SETTINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/capacities.h"

struct LogInput;
struct PlatFile;

constexpr int kDefaultCodePage = 437;

// A day of --from or --to that was not given.
constexpr int64_t kDayKeyNone = -1;

struct RunSettings {
  // Paths are kept whole, of any length, in the case they were typed; empty
  // means the option was not given.
  // The logs in the order given, read as one: the first argument and every
  // later one that is neither an option nor a first day; "-" is standard
  // input.
  std::vector<std::string> logPaths;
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
  std::string dailyPath;        // --daily=
  std::string htmlPath;         // --html=
  char fileTypeFilter[kFileTypeFilterMax] = "NATRF";
  char firstDay[kFirstDayMax] = "??/??/??";
  // --from=YYYY-MM-DD and --to=YYYY-MM-DD as DayKey values (scan/log_time);
  // kDayKeyNone when not given.
  int64_t fromDay = kDayKeyNone;
  int64_t toDay = kDayKeyNone;
  // One for each of logPaths once OpenStreams has opened them; empty before.
  std::vector<LogInput*> logInputs;
  // Null while not open.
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
