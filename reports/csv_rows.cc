// The CSV rows of a run on a thread of their own. The pass copies what a
// row needs into a batch of records; full batches go round a ring to the
// thread, which formats each row with WriteCsvRow into the stream. The
// pass then spends some 90 instructions a row on the CSV (the copy, and
// the calendar date of its date text) instead of some 400, and the
// stream's buffers are handed to the system on that thread's time, not the
// pass's.
#include "reports/csv_rows.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "base/capacities.h"
#include "base/slot_ring.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/csv_row.h"

namespace {

// Records are handed over a batch at a time, so that the pass takes the
// lock once for many rows. 8 batches of 512 rows: 360 KB.
constexpr size_t kBatchRows = 512;
constexpr size_t kBatches = 8;
// A thread that has written every batch sleeps until half the ring is full
// again (or the rows end): each wake costs the waking side a system call,
// and a thread that writes faster than the pass adds rows would otherwise
// be woken for every batch.
constexpr uint64_t kWakeBatches = kBatches / 2;

struct CsvBatch {
  std::unique_ptr<CsvRecord[]> records;
  size_t count = 0;
};

// The pass fills the batch of ring.claimed (filling) outside the lock: the
// thread reads only the batches before it.
struct CsvRowThread {
  PlatFile* stream = nullptr;
  SlotRing<CsvBatch> ring{kBatches};  // claimed: handed over; handedBack:
                                      // written
  SlotRingLock sync;                  // the pass produces, the thread consumes
  CsvBatch* filling = nullptr;        // the pass's: ring.At(ring.claimed)
  std::thread thread;
};

// The thread of the run's rows; null when none runs.
std::unique_ptr<CsvRowThread> Rows;

// The thread: writes the rows of each batch handed over, in order, until
// the stop and the last batch.
void WriteBatches(CsvRowThread* rows) {
  char lineBuffer[kLineBufferSize];
  SlotRing<CsvBatch>& ring = rows->ring;
  std::unique_lock<std::mutex> lock(rows->sync.mutex);
  for (;;) {
    uint64_t sequence = ring.handedBack.load();
    if (ring.claimed == sequence) {
      if (rows->sync.stop) return;
      rows->sync.consumerWaits = true;
      rows->sync.changed.wait(lock, [&] {
        return ring.claimed - sequence >= kWakeBatches || rows->sync.stop;
      });
      rows->sync.consumerWaits = false;
      continue;
    }
    const CsvBatch& batch = ring.At(sequence);
    lock.unlock();
    for (size_t i = 0; i < batch.count; ++i) {
      WriteCsvRow(rows->stream, batch.records[i], lineBuffer);
    }
    lock.lock();
    ring.handedBack = sequence + 1;
    if (rows->sync.producerWaits) {
      lock.unlock();
      rows->sync.changed.notify_all();
      lock.lock();
    }
  }
}

// Hands the full batch to the thread and takes the next, once it is free.
void HandOverBatch(CsvRowThread* rows) {
  SlotRing<CsvBatch>& ring = rows->ring;
  PlatStreamFence();  // the records' stores, before the thread may read them
  std::unique_lock<std::mutex> lock(rows->sync.mutex);
  ++ring.claimed;
  bool wake = rows->sync.consumerWaits &&
              ring.claimed - ring.handedBack.load() >= kWakeBatches;
  if (!ring.IsFree(ring.claimed)) {
    // Every batch is full: the thread writes, or is woken here to.
    if (wake) {
      wake = false;
      lock.unlock();
      rows->sync.changed.notify_all();
      lock.lock();
    }
    rows->sync.producerWaits = true;
    rows->sync.changed.wait(lock, [&] { return ring.IsFree(ring.claimed); });
    rows->sync.producerWaits = false;
  }
  rows->filling = &ring.At(ring.claimed);
  rows->filling->count = 0;
  lock.unlock();
  if (wake) rows->sync.changed.notify_all();
}

}  // namespace

void StartCsvRows(PlatFile* stream) {
  WriteCsvHeader(stream);
  // On one processor the thread would only take turns with the pass, which
  // would copy each row once more for it: the rows are written at once.
  if (PlatUsableProcessors() <= 1) return;
  // Without the memory or the thread, likewise.
  std::unique_ptr<CsvRowThread> rows(new (std::nothrow) CsvRowThread);
  if (rows == nullptr) return;
  for (uint64_t i = 0; i < kBatches; ++i) {
    CsvRecord* records = new (std::nothrow) CsvRecord[kBatchRows];
    if (records == nullptr) return;
    rows->ring.At(i).records.reset(records);
  }
  rows->stream = stream;
  rows->filling = &rows->ring.At(0);
  CsvRowThread* started = rows.get();
  if (!PlatStartThread(&rows->thread, [started] { WriteBatches(started); })) {
    return;
  }
  Rows = std::move(rows);
}

void AddCsvRow(PlatFile* stream, const TransferTexts& texts,
               const CalendarDate& date, Direction direction, int64_t size,
               int32_t cps, FileCategory category, char* lineBuffer) {
  CsvRecord record;
  std::memcpy(record.date, texts.date, kDateMax);
  std::memcpy(record.time, texts.time, kTimeMax);
  std::memcpy(record.address, texts.address, kAddressMax);
  std::memcpy(record.name, texts.name, kFileNameMax);
  record.calendar = date;
  record.size = size;
  record.cps = cps;
  record.direction = direction;
  record.category = category;
  CsvRowThread* rows = Rows.get();
  if (rows == nullptr) {
    WriteCsvRow(stream, record, lineBuffer);
    return;
  }
  // Stored past the cache: the batch's lines were last read by the thread,
  // on another processor, and plain stores would fetch each line back from
  // there first, which costs the pass more than the formatting it saves.
  CsvBatch& batch = *rows->filling;
  PlatStreamCopy(&batch.records[batch.count], &record, sizeof record);
  if (++batch.count == kBatchRows) HandOverBatch(rows);
}

void FinishCsvRows() {
  if (Rows == nullptr) return;
  CsvRowThread& rows = *Rows;
  {
    PlatStreamFence();
    std::lock_guard<std::mutex> lock(rows.sync.mutex);
    // The batch being filled is free (HandOverBatch waited for it).
    if (rows.filling->count > 0) ++rows.ring.claimed;
    rows.sync.stop = true;
  }
  rows.sync.changed.notify_all();
  rows.thread.join();
  Rows.reset();
}
