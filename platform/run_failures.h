// The failures of a run, for its exit status, and the console lines that
// name them. Every "Can't ..." message and every "Memory error!" marks the
// run as failed; the mark may be set from any thread.
#ifndef KORVATH_PLATFORM_RUN_FAILURES_H_
#define KORVATH_PLATFORM_RUN_FAILURES_H_

#include <string_view>

// Marks the run as failed.
void PlatNoteFailure();
// Whether a failure was noted since the last PlatResetFailures.
bool PlatRunFailed();
// "Memory error!\n" and a failure. The run goes on without what it could
// not keep, but replaces no personal file.
void PlatReportMemoryError();
// Whether PlatReportMemoryError was called since the last PlatResetFailures.
bool PlatRanOutOfMemory();
void PlatResetFailures();

// Writes what, the path whole and a line end to the console and notes a
// failure; what is "Can't open ", "Can't read " or "Can't write ". Only for
// the thread that writes the console.
void PlatReportFailure(std::string_view what, std::string_view path);
// The same for a message that comes in the middle of console output (a
// write or read that failed while a counter or an address was shown): it
// starts a line of its own when the console is inside a line.
void PlatReportFailureOnOwnLine(std::string_view what, std::string_view path);

#endif  // KORVATH_PLATFORM_RUN_FAILURES_H_
