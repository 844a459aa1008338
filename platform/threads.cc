// Thread starts, and the test switch that makes them fail.
#include <atomic>
#include <system_error>
#include <utility>

#include "platform/os.h"
#include "platform/platform.h"

namespace {

std::atomic<int> ThreadStartsLeft{-1};  // -1: no test switch
std::atomic<int> ThreadStartsRefused{0};  // by the switch, since it was set

}  // namespace

unsigned PlatUsableProcessors() {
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
  if (left == 0) {
    ++ThreadStartsRefused;
    return false;
  }
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PlatFailThreadStartsAfter(int starts) {
  ThreadStartsLeft = starts;
  ThreadStartsRefused = 0;
}

int PlatRefusedThreadStarts() { return ThreadStartsRefused; }
