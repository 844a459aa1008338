// The pipeline of the log pass: a ring of blocks, each read and analysed by
// a worker and then taken by the calling thread in sequence.
#include "scan/block_pipeline.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Reading takes readMutex, so blocks are read one at a time in order; the
// rest of the ring is guarded by mutex, held only briefly. A side is woken
// only when it waits.
struct Ring {
  std::mutex readMutex;
  std::mutex mutex;
  std::condition_variable blockReady;  // a block was analysed, or the end
  std::condition_variable slotFree;    // a block was taken, or a stop
  std::vector<LogBlock> blocks;
  std::vector<bool> ready;             // analysed, waiting to be taken
  uint64_t nextToRead = 0;             // sequence number of the next block
  uint64_t taken = 0;                  // blocks taken so far
  uint64_t blockCount = UINT64_MAX;    // known once the data has ended
  bool stop = false;                   // the taker is gone
  bool takerWaits = false;
  bool readerWaits = false;            // the worker that reads next
};

// Reads the next block into its slot once that is free; the sequence number
// of the block, or blockCount when there are no more (or the taker is gone).
uint64_t ReadNext(Ring* ring, LogBlockReader* reader) {
  const uint64_t slots = ring->blocks.size();
  std::lock_guard<std::mutex> reading(ring->readMutex);
  uint64_t sequence;
  {
    std::unique_lock<std::mutex> lock(ring->mutex);
    ring->readerWaits = true;
    ring->slotFree.wait(lock, [&] {
      return ring->stop || ring->nextToRead == ring->blockCount ||
             ring->nextToRead < ring->taken + slots;
    });
    ring->readerWaits = false;
    if (ring->stop) return UINT64_MAX;
    sequence = ring->nextToRead;
    if (sequence == ring->blockCount) return sequence;
  }
  bool read = ReadLogBlock(reader, &ring->blocks[sequence % slots]);
  std::lock_guard<std::mutex> lock(ring->mutex);
  if (!read) {
    ring->blockCount = sequence;
    ring->blockReady.notify_all();
    return sequence;
  }
  ring->nextToRead = sequence + 1;
  return sequence;
}

void Work(Ring* ring, LogBlockReader* reader) {
  const uint64_t slots = ring->blocks.size();
  for (;;) {
    uint64_t sequence = ReadNext(ring, reader);
    if (sequence == UINT64_MAX) return;
    {
      std::lock_guard<std::mutex> lock(ring->mutex);
      if (sequence == ring->blockCount) return;
    }
    AnalyseLogBlock(&ring->blocks[sequence % slots]);
    std::lock_guard<std::mutex> lock(ring->mutex);
    ring->ready[sequence % slots] = true;
    if (ring->takerWaits) ring->blockReady.notify_all();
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
  if (workers == 0) {
    LogBlock block;
    while (ReadLogBlock(reader, &block)) {
      AnalyseLogBlock(&block);
      take(block);
    }
    return;
  }
  // Two blocks a worker keeps each one busy while the taker takes.
  Ring ring;
  ring.blocks.resize(2 * workers);
  ring.ready.assign(ring.blocks.size(), false);
  const uint64_t slots = ring.blocks.size();
  Workers pool{&ring, {}};
  for (size_t i = 0; i < workers; ++i) {
    pool.threads.emplace_back(Work, &ring, reader);
  }
  for (uint64_t sequence = 0;; ++sequence) {
    size_t slot = static_cast<size_t>(sequence % slots);
    {
      std::unique_lock<std::mutex> lock(ring.mutex);
      ring.takerWaits = true;
      ring.blockReady.wait(lock, [&] {
        return ring.ready[slot] || sequence >= ring.blockCount;
      });
      ring.takerWaits = false;
      if (!ring.ready[slot]) return;  // every block is taken
    }
    take(ring.blocks[slot]);
    std::lock_guard<std::mutex> lock(ring.mutex);
    ring.ready[slot] = false;
    ring.taken = sequence + 1;
    if (ring.readerWaits) ring.slotFree.notify_one();
  }
}

size_t DefaultPipelineWorkers() {
  unsigned processors = std::thread::hardware_concurrency();
  if (processors <= 1) return 0;
  return processors - 1 < kPipelineWorkersMax ? processors - 1
                                              : kPipelineWorkersMax;
}
