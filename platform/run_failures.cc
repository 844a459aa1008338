// The failures of a run and the console lines that name them.
#include "platform/run_failures.h"

#include <atomic>
#include <string>

#include "platform/platform.h"

namespace {

// Relaxed order is enough for both flags: each is a lone mark that publishes no other data.
std::atomic<bool> Failed{false};
std::atomic<bool> OutOfMemory{false};

}  // namespace

void PlatNoteFailure() { Failed.store(true, std::memory_order_relaxed); }

bool PlatRunFailed() { return Failed.load(std::memory_order_relaxed); }

// Clears the flags in two separate stores, so a memory error reported between them would keep
// Failed but lose OutOfMemory.
void PlatResetFailures() {
  Failed.store(false, std::memory_order_relaxed);
  OutOfMemory.store(false, std::memory_order_relaxed);
}

void PlatReportMemoryError() {
  PlatConsoleMessage("Memory error!\n");
  OutOfMemory.store(true, std::memory_order_relaxed);
  PlatNoteFailure();
}

bool PlatRanOutOfMemory() {
  return OutOfMemory.load(std::memory_order_relaxed);
}

void PlatReportFailure(std::string_view what, std::string_view path) {
  // Joined first so that the message goes out in one console call: "Can't open " and "a.txt" give
  // "Can't open a.txt\n".
  std::string line(what);
  line.append(path);
  line.push_back('\n');
  PlatConsoleMessage(line);
  PlatNoteFailure();
}

void PlatReportFailureOnOwnLine(std::string_view what, std::string_view path) {
  // At a line start the extra line end would leave an empty line.
  if (!PlatConsoleAtLineStart()) PlatConsoleWrite("\n");
  PlatReportFailure(what, path);
}
