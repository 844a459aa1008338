// A ring of slots handed round by two counters: the producing side claims
// sequence numbers in order, the consuming side hands slots back in order,
// and slot sequence % size is free again once every sequence a size before
// it has been handed back. The log pass's block pipeline, the platform's
// report writer, the decompression of a packed log and the rows of the
// listed transfers each go round one.
#ifndef KORVATH_BASE_SLOT_RING_H_
#define KORVATH_BASE_SLOT_RING_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

template <typename Slot>
class SlotRing {
 public:
  explicit SlotRing(size_t size) : slots_(size) {}

  size_t size() const { return slots_.size(); }
  Slot& At(uint64_t sequence) { return slots_[sequence % slots_.size()]; }
  // The slot of sequence is free: the consumer has handed back every
  // sequence up to sequence - size.
  bool IsFree(uint64_t sequence) const {
    return sequence < handedBack.load() + slots_.size();
  }

  // The next sequence to claim; owned by the producing side (under its own
  // lock when several producers claim).
  uint64_t claimed = 0;
  // Sequences handed back so far; written by the consumer alone.
  std::atomic<uint64_t> handedBack{0};

 private:
  std::vector<Slot> slots_;
};

// The lock of a ring between two threads that wait for each other, the
// producer for a free slot and the consumer for a claimed one: the ring's
// counters and these flags are read and changed under mutex, and a side is
// woken on changed only when its flag says that it waits.
struct SlotRingLock {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;  // the producer hands over no more slots
  bool producerWaits = false;
  bool consumerWaits = false;
};

#endif  // KORVATH_BASE_SLOT_RING_H_
