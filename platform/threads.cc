// Thread starts, and the test switch that makes them fail.
#include <atomic>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace {

std::atomic<int> ThreadStartsLeft{-1};  // -1: no test switch
std::atomic<int> ThreadStartsRefused{0};  // by the switch, since it was set

}  // namespace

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
