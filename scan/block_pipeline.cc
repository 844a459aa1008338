// The pipeline of the log pass: a ring of blocks, each read and analysed by
// a worker and then taken by the calling thread in sequence.
#include "scan/block_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "base/slot_ring.h"
#include "scan/wait_point.h"

namespace {

constexpr uint64_t kNoBlock = UINT64_MAX;

// Two blocks a worker, and two for the taker's help, keep each one busy
// while the taker takes; at most twelve, each 64 KB and some 50 KB of its
// analysis: on 15 processors, 1 GB log, medians of 9 runs by turns, 12
// blocks for 6 workers ran in 0.33 s as 18 for 8 did in 0.32 s and the
// run before in 0.33 s, for 0.6 MB less; 10 blocks took 0.37 s, 8 took
// 0.42 s.
constexpr size_t kRingBlocksMax = 12;

// One block and whether it is analysed, waiting to be taken. The room for
// the most events and scans a block can have is taken here, on the calling
// thread, and kept from block to block: a worker then allocates nothing,
// and a thread that never allocates gets no allocator arena of its own
// (eight workers' arenas, with the growth of the scans' vectors, took
// 1.1 MB). The room is only address space until events are written.
struct BlockSlot {
  BlockSlot() {
    // The scans' room is taken by the block itself, here too.
    block.events.reserve(kLogBlockEventsMax);
  }
  LogBlock block;
  std::atomic<bool> ready{false};
};

// Reading takes readMutex, so blocks are read one at a time in order. The
// taker hands slots back and finds analysed blocks through atomics alone,
// and a side waits at a WaitPoint. Waking a thread costs far more than the
// take of a block, so a reader that waits for a free slot waits for
// several: it is woken once per wakeSlots blocks taken, not for each.
// The taker, while the block it takes next is not analysed, reads and
// analyses the next unread one itself when it can without waiting
// (HelpRead): with as many threads as processors it would otherwise sleep
// and be woken for nearly every block.
//
// Why it cannot stall:
// - Blocks are read in sequence order (readMutex; slots.claimed is the next
//   one) and taken in sequence order; the reader of block s waits only for
//   the slot of s - size, which is read already, so the taker gets to it.
// - A slot is reused only after it was handed back (slots.IsFree), and it
//   is handed back only after its take: no block is overwritten while read.
// - The taker waits only for the block it takes next. That block is being
//   read or analysed by a worker that waits for nothing but the readMutex,
//   held by a reader whose slot wait ends by the point above; or the data
//   ended and blockCount, set before the wake, ends the wait. The taker
//   helps only through try_lock and a slot already free, so it never waits
//   there; a block it claims it analyses before it looks again, and when it
//   sleeps, the block it waits for is claimed by a worker: the slot of the
//   next block to take is always free, so its help fails only while a
//   worker reads or after that block was claimed.
// - Every store a waiting side waits for is followed by the check of its
//   waits flag and a Wake (see WaitPoint for the ordering that makes this
//   enough); the reader's wake comes at readerWakeAt at the latest, which
//   is at most size blocks after the one it waits for.
// - A taker that leaves early sets stop and wakes the reader; the workers
//   see stop and end, and the Workers guard joins them on every path.
struct Ring {
  Ring(size_t workers, bool analyseEveryTimedLine)
      : everyTimedLine(analyseEveryTimedLine),
        slots(std::min(2 * (workers + 1), kRingBlocksMax)),
        wakeSlots(workers / 2 + 1) {}

  const bool everyTimedLine;  // of AnalyseLogBlock
  std::mutex readMutex;       // held while a block is read; guards claimed
  SlotRing<BlockSlot> slots;  // handedBack: blocks taken so far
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
  const uint64_t slots = ring->slots.size();
  if (ring->slots.IsFree(sequence)) return true;
  // Every block before sequence is read, so the taker takes them all: a
  // wait for at most slots of them ends.
  uint64_t wakeAt = sequence + ring->wakeSlots - slots;
  ring->readerWakeAt = wakeAt;
  ring->slotFree.WaitUntil(
      [&] { return ring->stop || ring->slots.handedBack.load() >= wakeAt; });
  return !ring->stop;
}

// Reads the next block into its slot once that is free; the sequence number
// of the block, or kNoBlock when there are no more or the taker is gone.
uint64_t ReadNext(Ring* ring, LogBlockReader* reader) {
  std::lock_guard<std::mutex> reading(ring->readMutex);
  uint64_t sequence = ring->slots.claimed;
  if (sequence == ring->blockCount || !WaitForSlot(ring, sequence)) {
    return kNoBlock;
  }
  if (!ReadLogBlock(reader, &ring->slots.At(sequence).block)) {
    ring->blockCount = sequence;
    if (ring->blockReady.waits) ring->blockReady.Wake();
    return kNoBlock;
  }
  ring->slots.claimed = sequence + 1;
  return sequence;
}

void Work(Ring* ring, LogBlockReader* reader) {
  for (;;) {
    uint64_t sequence = ReadNext(ring, reader);
    if (sequence == kNoBlock) return;
    AnalyseLogBlock(&ring->slots.At(sequence).block, ring->everyTimedLine);
    ring->slots.At(sequence).ready = true;
    if (ring->blockReady.waits) ring->blockReady.Wake();
  }
}

// The taker's help: reads and analyses the next unread block, as a worker
// does, when that needs no wait (no worker is reading, and the block's slot
// is free). False when it can't; true when it did, or found the data's end.
bool HelpRead(Ring* ring, LogBlockReader* reader) {
  std::unique_lock<std::mutex> reading(ring->readMutex, std::try_to_lock);
  if (!reading.owns_lock()) return false;
  uint64_t sequence = ring->slots.claimed;
  if (sequence == ring->blockCount || !ring->slots.IsFree(sequence)) {
    return false;
  }
  BlockSlot& slot = ring->slots.At(sequence);
  if (!ReadLogBlock(reader, &slot.block)) {
    ring->blockCount = sequence;
    return true;
  }
  ring->slots.claimed = sequence + 1;
  reading.unlock();
  AnalyseLogBlock(&slot.block, ring->everyTimedLine);
  slot.ready = true;
  return true;
}

// Waits until block sequence is analysed: false when the data ended
// before it. Until then the taker analyses blocks ahead itself where it
// can, and sleeps only when it can't: on few processors it works beside
// the workers instead of waking for every block.
bool WaitForBlock(Ring* ring, LogBlockReader* reader, uint64_t sequence) {
  std::atomic<bool>& ready = ring->slots.At(sequence).ready;
  auto arrived = [&] { return ready || sequence >= ring->blockCount; };
  while (!arrived() && HelpRead(ring, reader)) {
  }
  ring->blockReady.WaitUntil(arrived);
  return ready;
}

// Gives the slot of block sequence back, waking the reader when it waits
// and enough slots are free.
void GiveBack(Ring* ring, uint64_t sequence) {
  ring->slots.At(sequence).ready = false;
  ring->slots.handedBack = sequence + 1;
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
                      bool everyTimedLine,
                      const std::function<void(const LogBlock&)>& take) {
  auto alone = [&] {
    LogBlock block;
    while (ReadLogBlock(reader, &block)) {
      AnalyseLogBlock(&block, everyTimedLine);
      take(block);
    }
  };
  if (workers == 0) {
    alone();
    return;
  }
  Ring ring(workers, everyTimedLine);
  Workers pool{&ring, {}};
  // Room first: a thread that started must never be lost to an allocation.
  pool.threads.reserve(workers);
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
  for (uint64_t sequence = 0; WaitForBlock(&ring, reader, sequence);
       ++sequence) {
    take(ring.slots.At(sequence).block);
    GiveBack(&ring, sequence);
  }
}

size_t DefaultPipelineWorkers() {
  // A worker for each processor but one, which the calling thread keeps:
  // its pass over the analysed blocks takes about as long as their
  // analysis now, and the rows' thread and the report writers share the
  // processors too. On two processors one worker ran the 1 GB log in
  // 0.63 s against 0.84 s with two (nine rounds by turns), on four three
  // in 0.50 s against 0.56 s. On one processor the threads would only
  // take turns.
  const unsigned processors = PlatUsableProcessors();
  if (processors <= 1) return 0;
  const size_t workers = processors - 1;
  return workers < kPipelineWorkersMax ? workers : kPipelineWorkersMax;
}
