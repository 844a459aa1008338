// The pipeline of the log pass: a ring of blocks, each read and analysed by
// a worker and then taken by the calling thread in sequence.
#include "scan/block_pipeline.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "scan/wait_point.h"

namespace {

constexpr uint64_t kNoBlock = UINT64_MAX;

// Reading takes readMutex, so blocks are read one at a time in order. The
// taker hands slots back and finds analysed blocks through atomics alone,
// and a side waits at a WaitPoint. Waking a thread costs far more than the
// take of a block, so a reader that waits for a free slot waits for
// several: it is woken once per wakeSlots blocks taken, not for each.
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

  WaitPoint blockReady;  // the taker: a block was analysed, or the end
  WaitPoint slotFree;    // the reader: slots were taken back, or a stop
  std::atomic<uint64_t> readerWakeAt{0};  // the taken count it waits for
  const uint64_t wakeSlots;
};

// Waits, as the worker that reads next, until the slot of block sequence is
// free: false when the taker is gone.
bool WaitForSlot(Ring* ring, uint64_t sequence) {
  const uint64_t slots = ring->blocks.size();
  if (sequence < ring->taken.load() + slots) return true;
  // Every block before sequence is read, so the taker takes them all: a
  // wait for at most slots of them ends.
  uint64_t wakeAt = sequence + ring->wakeSlots - slots;
  ring->readerWakeAt = wakeAt;
  ring->slotFree.WaitUntil(
      [&] { return ring->stop || ring->taken.load() >= wakeAt; });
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
    if (ring->blockReady.waits) ring->blockReady.Wake();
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
    if (ring->blockReady.waits) ring->blockReady.Wake();
  }
}

// Waits until block sequence is analysed: false when the data ended
// before it.
bool WaitForBlock(Ring* ring, uint64_t sequence) {
  std::atomic<bool>& ready = ring->ready[sequence % ring->blocks.size()];
  ring->blockReady.WaitUntil(
      [&] { return ready || sequence >= ring->blockCount; });
  return ready;
}

// Gives the slot of block sequence back, waking the reader when it waits
// and enough slots are free.
void GiveBack(Ring* ring, uint64_t sequence) {
  ring->ready[sequence % ring->blocks.size()] = false;
  ring->taken = sequence + 1;
  if (ring->slotFree.waits && sequence + 1 >= ring->readerWakeAt) {
    ring->slotFree.Wake();
  }
}

// Stops and joins the workers however the taking ends.
struct Workers {
  Ring* ring;
  std::vector<std::thread> threads;
  ~Workers() {
    ring->stop = true;
    ring->slotFree.Wake();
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
