// The checks around the report files of a run: no report on an input or
// on another report, a files list on a stream that can't be rewound held in
// a temporary file, and the checked close of every report.
#ifndef KORVATH_DRIVER_REPORT_FILES_H_
#define KORVATH_DRIVER_REPORT_FILES_H_

#include "settings/run_settings.h"

// True when no report path names a log, the language file, the address
// list or another report (see PlatSameFile); else "Can't write %s: the same
// file as %s\n" with both paths, for the first such pair, and false.
bool ReportPathsDistinct(const RunSettings& settings);

// After OpenStreams: a files list on a stream that can't be rewound (a pipe,
// a FIFO, a terminal) is written to a temporary file beside it instead and
// copied to it whole at the close. False after "Can't write %s\n" when no
// temporary file can be made.
bool HoldUnrewindableFilesList(RunSettings* settings);

// Closes the reports, after copying a held files list to its stream;
// "Can't write %s\n" for each that was not written whole.
void CloseReports(RunSettings* settings);

#endif  // KORVATH_DRIVER_REPORT_FILES_H_
