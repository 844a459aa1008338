// The test switch that makes the nth file operation fail.
#include "platform/platform.h"
#include "platform/text_file.h"

namespace {

int FailCountdown = 0;

}  // namespace

bool InjectedFailure() {
  if (FailCountdown <= 0) return false;
  return --FailCountdown == 0;
}

void PlatFailNthOperation(int n) { FailCountdown = n; }
