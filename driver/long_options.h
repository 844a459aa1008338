// The options that begin with "--" (the old command line ignored them), and
// the hints on standard error about a command line that may not mean what
// it says.
#ifndef KORVATH_DRIVER_LONG_OPTIONS_H_
#define KORVATH_DRIVER_LONG_OPTIONS_H_

#include <string>
#include <vector>

#include "settings/run_settings.h"

enum class LongOptionsOutcome {
  kRun,      // go on with the other arguments
  kHelp,     // --help: print the help and end
  kVersion,  // --version: print the version line and end
  kBad,      // a value that can't be used; its message is printed
};

// Takes every argument of argv[1 .. argc-1] that begins with "--", in any
// position, into the settings (--json=, --csv=, --codepage=, --quiet), and
// gives the others in order, argv[0] first, in *rest. An unknown one gets
// its hint and is dropped. kBad sets *problem to the message to print.
LongOptionsOutcome TakeLongOptions(int argc, char** argv,
                                   RunSettings* settings,
                                   std::vector<char*>* rest,
                                   std::string* problem);

// The hints about the command line that ReadCommandLine has read: an
// argument after the log that begins with "-", a file-type filter with
// letters outside NATRF. Each hint at most once per run.
void HintCommandLine(int argc, char** argv, const RunSettings& settings);
// The hint after the log pass: timed lines, yet no session recognised.
void HintAfterPass();
// Forgets which hints were given.
void ResetHints();

#endif  // KORVATH_DRIVER_LONG_OPTIONS_H_
