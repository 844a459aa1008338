// Thread starts and the test switch that makes them fail; other programs
// run for the tests.
#include <atomic>
#include <new>
#include <system_error>
#include <utility>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/temp_files.h"
#include "platform/text_file.h"

namespace {

std::atomic<int> ThreadStartsLeft{-1};  // -1: no test switch
std::atomic<int> ThreadStartsRefused{0};  // by the switch, since it was set
std::atomic<unsigned> ProcessorsSet{0};  // 0: no test switch

// Out of memory on a thread of the run, which can't hand the failure to the
// run's end: the run ends here, in order as far as a thread can end it. The
// temporary files are deleted, older personal files are untouched, and the
// message goes straight to standard output (the console buffer belongs to
// the main thread; what it holds is not written).
[[noreturn]] void EndThreadOutOfMemory() {
  PlatDeleteTempFiles();
  static const char kMessage[] = "\nMemory error!\n";
  OsConsoleWrite(kMessage, sizeof kMessage - 1);
  OsEndProcess(1);
}

}  // namespace

unsigned PlatUsableProcessors() {
  if (unsigned set = ProcessorsSet.load(); set != 0) return set;
  unsigned processors = OsUsableProcessors();
  // More processors than the OS's set holds, or no answer: the machine's
  // count.
  if (processors == 0) processors = std::thread::hardware_concurrency();
  return processors > 0 ? processors : 1;
}

bool PlatStartThread(std::thread* thread, std::function<void()> body) {
  int left = ThreadStartsLeft;
  while (left > 0 && !ThreadStartsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0 || InjectedFailure()) {
    ++ThreadStartsRefused;
    return false;
  }
  try {
    *thread = std::thread([body = std::move(body)] {
      try {
        body();
      } catch (const std::bad_alloc&) {
        EndThreadOutOfMemory();
      }
    });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void PlatFailThreadStartsAfter(int starts) {
  ThreadStartsLeft = starts;
  ThreadStartsRefused = 0;
}

int PlatRefusedThreadStarts() { return ThreadStartsRefused; }

void PlatSetUsableProcessors(unsigned processors) {
  ProcessorsSet = processors;
}

int PlatRunProgram(const std::vector<std::string>& args, std::string* output) {
  return args.empty() ? -1 : OsRunProgram(args, output);
}
