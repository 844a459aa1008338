// The replacement of the global operator new for the counted allocations.
#include "tests/counted_allocations.h"

#include <cstdlib>
#include <new>

std::atomic<long> AllocationCountdown{0};
std::atomic<long> Allocations{0};
std::atomic<bool> Counting{false};

#if KORVATH_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (Counting.load(std::memory_order_relaxed)) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    // fetch_sub returns the value before the subtraction, so a countdown of 3 lets two counted
    // allocations pass and fails the third. At 0 none is failed on purpose.
    if (AllocationCountdown.load(std::memory_order_relaxed) > 0 &&
        AllocationCountdown.fetch_sub(1) == 1) {
      throw std::bad_alloc();
    }
  }
  // malloc may return null for size 0, which would be taken for a failure here; operator new must
  // return a non-null pointer.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
// Memory from the operator above comes from malloc, so both forms of delete must use free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif
