// The command line of a run: reading it into the settings, and opening and
// closing the streams it names.
#ifndef KORVATH_DRIVER_COMMAND_LINE_H_
#define KORVATH_DRIVER_COMMAND_LINE_H_

#include "settings/run_settings.h"

// Reads arguments 1 .. argc-1 into settings: the first is a log path, the
// others are options, a filter, the first day or more logs. False, after a
// message on standard error, when a "--" option has a value it can't take.
bool ReadCommandLine(int argc, char** argv, RunSettings* settings);

// Whether any report was asked for: /o:, /s:, /i:, /p:, --json or --csv.
bool ReportsAsked(const RunSettings& settings);

// Opens every log (shared, or "-" standard input), then creates the report
// files that were asked for. True when all are open; false after
// "Can't open %s\n" was printed.
bool OpenStreams(RunSettings* settings);

// Closes every open stream and sets it to null.
void CloseStreams(RunSettings* settings);

#endif  // KORVATH_DRIVER_COMMAND_LINE_H_
