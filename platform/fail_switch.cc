// The test switch that makes the nth platform operation fail: every open,
// read, write, flush, seek, close, rename, delete, temporary name, thread
// start and big-buffer allocation asks it, so that one switch reaches them
// all. The operations of a run come from more than one thread.
#include <atomic>

#include "platform/platform.h"
#include "platform/text_file.h"

namespace {

std::atomic<int> FailCountdown{0};
std::atomic<int> OperationCount{0};  // since the last PlatFailNthOperation

}  // namespace

bool InjectedFailure() {
  OperationCount.fetch_add(1, std::memory_order_relaxed);
  if (FailCountdown.load(std::memory_order_relaxed) <= 0) return false;
  return FailCountdown.fetch_sub(1) == 1;
}

void PlatFailNthOperation(int n) {
  FailCountdown = n;
  OperationCount = 0;
}

int PlatOperationCount() { return OperationCount; }
