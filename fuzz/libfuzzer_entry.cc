// The libFuzzer entry of one fuzz target: the build names the body to call
// (KORVATH_FUZZ_TARGET). The target works in a private temporary folder, so
// that its reports and personal files land nowhere else.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"
#include "tests/test_util.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed again when the fuzzer ends normally.
  static ScopedTempDir privateDir(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return KORVATH_FUZZ_TARGET(data, size);
}
