// The temporary files of a run, kept in a list that a signal handler can
// walk: a run that is ended by a signal or runs out of memory deletes them
// and leaves every other file as it was.
#ifndef KORVATH_PLATFORM_TEMP_FILES_H_
#define KORVATH_PLATFORM_TEMP_FILES_H_

#include <string>

// Puts a temporary file that was just created on the list; false when
// there is no memory for it (the caller deletes the file then).
bool PlatKeepTempName(const std::string& name);
// Takes a name off the list before the file is renamed or deleted.
void PlatForgetTempName(const char* name);
// Deletes every file on the list. Async-signal-safe: it neither allocates
// nor locks, so the signal handler calls it too.
void PlatDeleteTempFiles();
// Empties the list, freeing its entries, at the start of a run (no signal
// handler may run meanwhile: the run's handlers are installed after it).
void PlatResetTempNames();

// Makes SIGINT, SIGTERM and SIGHUP delete the temporary files and end the
// process with status 128 + the signal's number.
void PlatCatchSignals();

#endif  // KORVATH_PLATFORM_TEMP_FILES_H_
