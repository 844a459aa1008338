// The pipeline of the log pass: a ring of blocks, each read and analysed by
// a worker and then taken by the calling thread in sequence.
#include "scan/block_pipeline.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr uint64_t kNoBlock = UINT64_MAX;

// Reading takes readMutex, so blocks are read one at a time in order. The
// taker hands slots back and finds analysed blocks through atomics alone;
// mutex and the condition variables are used only by a side that has to
// wait and by the one that wakes it (see Wake). Waking a thread costs far
// more than the take of a block, so a reader that waits for a free slot
// waits for several: it is woken once per wakeSlots blocks taken, not for
// each.
struct Ring {
  explicit Ring(size_t workers)
      : blocks(2 * workers),
        ready(new std::atomic<bool>[2 * workers]),
        wakeSlots(workers / 2 + 1) {
    for (size_t i = 0; i < blocks.size(); ++i) ready[i] = false;
  }

  std::mutex readMutex;
  uint64_t nextToRead = 0;  // sequence number of the next block (readMutex)

  std::vector<LogBlock> blocks;
  std::unique_ptr<std::atomic<bool>[]> ready;  // analysed, waiting to be taken
  std::atomic<uint64_t> taken{0};              // blocks taken so far
  std::atomic<uint64_t> blockCount{kNoBlock};  // known once the data has ended
  std::atomic<bool> stop{false};               // the taker is gone

  std::mutex mutex;
  std::condition_variable blockReady;  // a block was analysed, or the end
  std::condition_variable slotFree;    // slots were taken back, or a stop
  std::atomic<bool> takerWaits{false};
  std::atomic<bool> readerWaits{false};
  std::atomic<uint64_t> readerWakeAt{0};  // the taken count it waits for
  const uint64_t wakeSlots;
};

// Wakes the side waiting on condition after the change it waits for was
// made: the change is an atomic, so taking the mutex only makes sure the
// waiter is in its wait or has yet to look. The mutex is let go before the
// wake, so that the woken thread doesn't stop on it at once.
void Wake(Ring* ring, std::condition_variable* condition) {
  { std::lock_guard<std::mutex> lock(ring->mutex); }
  condition->notify_all();
}

// Waits, as the worker that reads next, until the slot of block sequence is
// free: false when the taker is gone.
bool WaitForSlot(Ring* ring, uint64_t sequence) {
  const uint64_t slots = ring->blocks.size();
  if (sequence < ring->taken.load() + slots) return true;
  // Every block before sequence is read, so the taker takes them all: a
  // wait for at most slots of them ends.
  uint64_t wakeAt = sequence + ring->wakeSlots - slots;
  std::unique_lock<std::mutex> lock(ring->mutex);
  ring->readerWakeAt = wakeAt;
  ring->readerWaits = true;
  ring->slotFree.wait(lock, [&] {
    return ring->stop || ring->taken.load() >= wakeAt;
  });
  ring->readerWaits = false;
  return !ring->stop;
}

// Reads the next block into its slot once that is free; the sequence number
// of the block, or kNoBlock when there are no more or the taker is gone.
uint64_t ReadNext(Ring* ring, LogBlockReader* reader) {
  std::lock_guard<std::mutex> reading(ring->readMutex);
  uint64_t sequence = ring->nextToRead;
  if (sequence == ring->blockCount || !WaitForSlot(ring, sequence)) {
    return kNoBlock;
  }
  if (!ReadLogBlock(reader, &ring->blocks[sequence % ring->blocks.size()])) {
    ring->blockCount = sequence;
    if (ring->takerWaits) Wake(ring, &ring->blockReady);
    return kNoBlock;
  }
  ring->nextToRead = sequence + 1;
  return sequence;
}

void Work(Ring* ring, LogBlockReader* reader) {
  const uint64_t slots = ring->blocks.size();
  for (;;) {
    uint64_t sequence = ReadNext(ring, reader);
    if (sequence == kNoBlock) return;
    AnalyseLogBlock(&ring->blocks[sequence % slots]);
    ring->ready[sequence % slots] = true;
    if (ring->takerWaits) Wake(ring, &ring->blockReady);
  }
}

// Waits until block sequence is analysed: false when the data ended
// before it.
bool WaitForBlock(Ring* ring, uint64_t sequence) {
  std::atomic<bool>& ready = ring->ready[sequence % ring->blocks.size()];
  if (ready) return true;
  std::unique_lock<std::mutex> lock(ring->mutex);
  ring->takerWaits = true;
  ring->blockReady.wait(
      lock, [&] { return ready || sequence >= ring->blockCount; });
  ring->takerWaits = false;
  return ready;
}

// Gives the slot of block sequence back, waking the reader when it waits
// and enough slots are free.
void GiveBack(Ring* ring, uint64_t sequence) {
  ring->ready[sequence % ring->blocks.size()] = false;
  ring->taken = sequence + 1;
  if (ring->readerWaits && sequence + 1 >= ring->readerWakeAt) {
    Wake(ring, &ring->slotFree);
  }
}

// Stops and joins the workers however the taking ends.
struct Workers {
  Ring* ring;
  std::vector<std::thread> threads;
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(ring->mutex);
      ring->stop = true;
    }
    ring->slotFree.notify_all();
    for (std::thread& thread : threads) thread.join();
  }
};

}  // namespace

void RunBlockPipeline(LogBlockReader* reader, size_t workers,
                      const std::function<void(const LogBlock&)>& take) {
  auto alone = [&] {
    LogBlock block;
    while (ReadLogBlock(reader, &block)) {
      AnalyseLogBlock(&block);
      take(block);
    }
  };
  if (workers == 0) {
    alone();
    return;
  }
  // Two blocks a worker keeps each one busy while the taker takes.
  Ring ring(workers);
  Workers pool{&ring, {}};
  // A system out of threads leaves the workers that started, or none.
  for (size_t i = 0; i < workers; ++i) {
    std::thread thread;
    if (!PlatStartThread(&thread, [&ring, reader] { Work(&ring, reader); })) {
      break;
    }
    pool.threads.push_back(std::move(thread));
  }
  if (pool.threads.empty()) {
    alone();
    return;
  }
  for (uint64_t sequence = 0; WaitForBlock(&ring, sequence); ++sequence) {
    take(ring.blocks[sequence % ring.blocks.size()]);
    GiveBack(&ring, sequence);
  }
}

size_t DefaultPipelineWorkers() {
  unsigned processors = std::thread::hardware_concurrency();
  if (processors <= 1) return 0;
  return processors - 1 < kPipelineWorkersMax ? processors - 1
                                              : kPipelineWorkersMax;
}
