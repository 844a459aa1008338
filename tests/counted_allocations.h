// Counted allocations for the tests: a replacement of the global operator
// new that counts while Counting is set and throws std::bad_alloc at the
// allocation AllocationCountdown reaches. The sanitizers' allocator can't be
// replaced: under them nothing is counted (KORVATH_COUNTS_ALLOCATIONS 0).
#ifndef KORVATH_TESTS_COUNTED_ALLOCATIONS_H_
#define KORVATH_TESTS_COUNTED_ALLOCATIONS_H_

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define KORVATH_COUNTS_ALLOCATIONS 0
#else
#define KORVATH_COUNTS_ALLOCATIONS 1
#endif

// Allocations until the one that fails; 0: none fails.
extern std::atomic<long> AllocationCountdown;
// Every allocation while Counting is set.
extern std::atomic<long> Allocations;
extern std::atomic<bool> Counting;

#endif  // KORVATH_TESTS_COUNTED_ALLOCATIONS_H_
