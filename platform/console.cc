// The console: standard output through a buffer of our own, which the log
// pass's line counter fills in place; tests capture it.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "platform/platform.h"

namespace {

// The console gets 16 bytes of line counter for every log line.
constexpr size_t kConsoleBufferSize = 128 * 1024;

char ConsoleData[kConsoleBufferSize];
std::string* ConsoleCapture = nullptr;
// Starts as a line end, so that a console nothing was written to yet counts as being at a line
// start.
char LastConsoleByte = '\n';  // of the bytes written out
std::string* ErrorCapture = nullptr;
bool ConsoleQuiet = false;

// The room the console buffer offers: none while captured or quiet, so that
// every text takes the slow path then.
size_t ConsoleRoom() {
  return ConsoleCapture == nullptr && !ConsoleQuiet ? kConsoleBufferSize : 0;
}

}  // namespace

PlatConsoleBuffer PlatConsole = {ConsoleData, 0, kConsoleBufferSize, nullptr,
                                  nullptr};

void PlatConsoleHoldBack(void (*write)(void* context), void* context) {
  PlatConsole.heldBack = write;
  PlatConsole.heldBackContext = context;
}

void PlatConsoleReleaseHeldBack() {
  void (*write)(void*) = PlatConsole.heldBack;
  if (write == nullptr) return;
  // Cleared while write runs, so that a release reached from inside it returns at once instead of
  // calling it again; put back afterwards, so the same write serves the next release.
  PlatConsole.heldBack = nullptr;
  write(PlatConsole.heldBackContext);
  PlatConsole.heldBack = write;
}

void PlatConsoleWriteSlow(std::string_view text) {
  // Quiet goes before capture: a capturing string gets nothing while the console is quiet.
  if (ConsoleQuiet) return;
  if (ConsoleCapture != nullptr) {
    ConsoleCapture->append(text);
    return;
  }
  // Earlier text must go out first, both to keep the order and to free the buffer from its start.
  PlatConsoleFlush();
  // Text of exactly 131072 bytes still fits and leaves room 0; a longer one bypasses the buffer,
  // so its last byte is noted here, as no flush will see it.
  if (text.size() > kConsoleBufferSize) {
    LastConsoleByte = text.back();
    OsConsoleWrite(text.data(), text.size());
    return;
  }
  std::memcpy(ConsoleData, text.data(), text.size());
  PlatConsole.used = text.size();
  PlatConsole.room = kConsoleBufferSize - text.size();
}

void PlatConsolePrintf(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf gives the length the whole text would have had: for 5000 characters, 4095 are
  // written and the rest is cut.
  size_t size = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n)
                                                     : sizeof text - 1;
  PlatConsoleWrite(std::string_view(text, size));
}

bool PlatConsoleReserveSlow(size_t size, char** room) {
  if (ConsoleCapture != nullptr || ConsoleQuiet || size > kConsoleBufferSize) {
    return false;
  }
  PlatConsoleFlush();
  *room = ConsoleData;
  return true;
}

void PlatConsoleFlush() {
  if (PlatConsole.used != 0) {
    // Noted before used goes to 0, since PlatConsoleAtLineStart relies on it once the buffer is
    // empty.
    LastConsoleByte = ConsoleData[PlatConsole.used - 1];
    OsConsoleWrite(ConsoleData, PlatConsole.used);
  }
  PlatConsole.used = 0;
  PlatConsole.room = ConsoleRoom();
}

bool PlatConsoleIsTerminal() {
  return ConsoleCapture == nullptr && OsConsoleIsTerminal();
}

std::string_view PlatConsoleLineEnd() { return kOsConsoleLineEnd; }

int64_t PlatMilliseconds() { return OsMilliseconds(); }

bool PlatConsoleAtLineStart() {
  // Held-back text goes first, as it can change which byte is the last.
  PlatConsoleReleaseHeldBack();
  if (ConsoleCapture != nullptr) {
    return ConsoleCapture->empty() || ConsoleCapture->back() == '\n';
  }
  if (PlatConsole.used != 0) return ConsoleData[PlatConsole.used - 1] == '\n';
  return LastConsoleByte == '\n';
}

void PlatConsoleCapture(std::string* capture) {
  // Text buffered so far belongs to the old destination, so it leaves before the switch; the room
  // is then set anew, and a null capture opens the buffer again unless quiet.
  PlatConsoleFlush();
  ConsoleCapture = capture;
  PlatConsole.room = ConsoleRoom();
}

void PlatConsoleSetQuiet(bool quiet) {
  PlatConsoleFlush();
  ConsoleQuiet = quiet;
  PlatConsole.room = ConsoleRoom();
}

void PlatConsoleMessage(std::string_view text) {
  if (!ConsoleQuiet) {
    PlatConsoleWrite(text);
    return;
  }
  PlatErrorWrite(text);
}

void PlatErrorWrite(std::string_view text) {
  if (ErrorCapture != nullptr) {
    ErrorCapture->append(text);
    return;
  }
  // Buffered console text goes out first, so that the two outputs keep their order on a shared
  // terminal.
  PlatConsoleFlush();
  OsErrorWrite(text.data(), text.size());
}

void PlatErrorCapture(std::string* capture) { ErrorCapture = capture; }
