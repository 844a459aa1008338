// The rows of the listed transfers on a thread of their own. The pass
// stores what the rows need into a batch of records; full batches go round
// a ring to the thread, which formats each row into its streams (the files
// list's, the CSV's). The pass then spends a few dozen instructions a
// transfer on its rows instead of some 300 for the files list and 400 for
// the CSV, and the streams' buffers are handed to the system on that
// thread's time, not the pass's. One thread writes both streams: two, each
// waking on its own, made a run slower than one doing the work of both
// (the pass's thread ran slower beside the busier processors, and paid
// the wakes of both).
#include "reports/listed_rows.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "base/capacities.h"
#include "base/slot_ring.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/csv_row.h"
#include "reports/files_list_row.h"
#include "reports/listed_transfer.h"

namespace {

// Records are handed over a batch at a time, so that the pass takes the
// lock once for many rows. 8 batches of 256 rows, 192 KB, for one stream;
// a thread that writes two takes twice as long over a record, and a ring
// of twice as many batches rides out more of the moments in which the
// system holds up its writes before the pass must wait for a batch (the
// 1 GB log with /o: /s: /i: --json= --csv=, medians of 9 and 11 rounds:
// 0.59 and 0.61 s with 8 batches, 0.56 and 0.59 s with 16). Twelve ride
// them out as well as sixteen did (the same log and reports, medians of 11
// rounds by turns: 0.32 s for both on 15 processors, 0.79 s against 0.81 s
// on two), for 96 KB less.
constexpr size_t kBatchRows = 256;
constexpr size_t kBatches = 8;
constexpr size_t kBatchesOfTwoStreams = 12;
// The rows go to the thread wherever there are two processors or more: on
// two, a run with the files list alone took 1.13 s with the thread and
// 1.25 s without (1 GB log, taskset -c 8,9), the pass's thread being the
// one the run waits for; on one processor the thread would only take turns
// with the pass (1.72 s against 1.59 s).
constexpr unsigned kRowsThreadProcessors = 2;

struct RowBatch {
  std::unique_ptr<ListedTransfer[]> records;
  size_t count = 0;
};

// The pass fills the batch of ring.claimed (filling) outside the lock: the
// thread reads only the batches before it.
struct RowThread {
  PlatFile* filesList = nullptr;      // the streams the thread writes, or null
  PlatFile* csv = nullptr;
  explicit RowThread(size_t batches) : ring(batches) {}

  SlotRing<RowBatch> ring;            // claimed: handed over; handedBack:
                                      // written
  SlotRingLock sync;                  // the pass produces, the thread consumes
  RowBatch* filling = nullptr;        // the pass's: ring.At(ring.claimed)
  std::thread thread;
};

// The streams whose rows are written where they are added, and the thread
// of the others.
struct ListedRowsState {
  PlatFile* filesListAtOnce = nullptr;
  PlatFile* csvAtOnce = nullptr;
  std::unique_ptr<RowThread> thread;
};
ListedRowsState Rows;

// The records a thread writes the rows of at a time.
constexpr size_t kRunRecords = 16;

// Asks for the cache lines of records[0, count).
void FetchRecords(const ListedTransfer* records, size_t count) {
  static_assert(sizeof(ListedTransfer) <= 128);
  const char* bytes = reinterpret_cast<const char*>(records);
  for (size_t i = 0; i < count; ++i) {
    PlatPrefetch(bytes + i * sizeof(ListedTransfer));
    PlatPrefetch(bytes + i * sizeof(ListedTransfer) + 64);
  }
}

// A thread that has written every batch sleeps until half the ring is full
// again (or the rows end): each wake costs the waking side a system call,
// and a thread that writes faster than the pass adds rows would otherwise
// be woken for every batch.
uint64_t WakeBatches(const SlotRing<RowBatch>& ring) { return ring.size() / 2; }

// The thread: writes the rows of each batch handed over, in order, until
// the stop and the last batch.
void WriteBatches(RowThread* rows) {
  char lineBuffer[kLineBufferSize];
  SlotRing<RowBatch>& ring = rows->ring;
  std::unique_lock<std::mutex> lock(rows->sync.mutex);
  for (;;) {
    uint64_t sequence = ring.handedBack.load();
    if (ring.claimed == sequence) {
      if (rows->sync.stop) return;
      rows->sync.consumerWaits = true;
      rows->sync.changed.wait(lock, [&] {
        return ring.claimed - sequence >= WakeBatches(ring) ||
               rows->sync.stop;
      });
      rows->sync.consumerWaits = false;
      continue;
    }
    const RowBatch& batch = ring.At(sequence);
    lock.unlock();
    // The records were stored past the cache: the records of the next run
    // are fetched while the rows of one are written, and both streams'
    // rows of a run are written while its records are at hand.
    const ListedTransfer* records = batch.records.get();
    FetchRecords(records, batch.count < kRunRecords ? batch.count : kRunRecords);
    for (size_t first = 0; first < batch.count; first += kRunRecords) {
      size_t run = batch.count - first;
      if (run > kRunRecords) {
        size_t next = run - kRunRecords;
        FetchRecords(records + first + kRunRecords,
                     next < kRunRecords ? next : kRunRecords);
        run = kRunRecords;
      }
      if (rows->filesList != nullptr) {
        WriteFilesListRows(rows->filesList, records + first, run, lineBuffer);
      }
      if (rows->csv != nullptr) {
        for (size_t i = first; i < first + run; ++i) {
          WriteCsvRow(rows->csv, records[i], lineBuffer);
        }
      }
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
void HandOverBatch(RowThread* rows) {
  SlotRing<RowBatch>& ring = rows->ring;
  PlatStreamFence();  // the records' stores, before the thread may read them
  std::unique_lock<std::mutex> lock(rows->sync.mutex);
  ++ring.claimed;
  bool wake = rows->sync.consumerWaits &&
              ring.claimed - ring.handedBack.load() >= WakeBatches(ring);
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

// The rows of a transfer written where it is added, apart from the
// thread's path so that this one alone pays for the calls.
[[gnu::noinline]] void WriteRowsAtOnce(const TransferTexts& texts,
                                       const CalendarDate* calendar,
                                       Direction direction, int64_t size,
                                       int32_t cps, FileCategory category,
                                       char* lineBuffer) {
  ListedTransfer record;
  StoreListedTransfer<false>(&record, texts, calendar, direction, size, cps,
                             category);
  if (Rows.filesListAtOnce != nullptr) {
    WriteFilesListRows(Rows.filesListAtOnce, &record, 1, lineBuffer);
  }
  if (Rows.csvAtOnce != nullptr) {
    WriteCsvRow(Rows.csvAtOnce, record, lineBuffer);
  }
}

// The thread of the streams given, with its ring; null where it can't be
// had (no memory, no thread), and then every row is written at once.
std::unique_ptr<RowThread> StartRowThread(PlatFile* filesList, PlatFile* csv) {
  size_t batches = filesList != nullptr && csv != nullptr
                       ? kBatchesOfTwoStreams
                       : kBatches;
  std::unique_ptr<RowThread> rows(new (std::nothrow) RowThread(batches));
  if (rows == nullptr) return nullptr;
  for (uint64_t i = 0; i < rows->ring.size(); ++i) {
    ListedTransfer* records = new (std::nothrow) ListedTransfer[kBatchRows];
    if (records == nullptr) return nullptr;
    rows->ring.At(i).records.reset(records);
  }
  rows->filesList = filesList;
  rows->csv = csv;
  rows->filling = &rows->ring.At(0);
  RowThread* started = rows.get();
  if (!PlatStartThread(&rows->thread, [started] { WriteBatches(started); })) {
    return nullptr;
  }
  return rows;
}

}  // namespace

void StartListedRows(PlatFile* filesList, PlatFile* csv) {
  FinishListedRows();  // the rows of an earlier start end first
  if (csv != nullptr) WriteCsvHeader(csv);
  Rows.filesListAtOnce = filesList;
  Rows.csvAtOnce = csv;
  if (PlatUsableProcessors() < kRowsThreadProcessors ||
      (filesList == nullptr && csv == nullptr)) {
    return;
  }
  Rows.thread = StartRowThread(filesList, csv);
  if (Rows.thread == nullptr) return;
  Rows.filesListAtOnce = nullptr;
  Rows.csvAtOnce = nullptr;
}

void AddListedRow(const TransferTexts& texts, const CalendarDate* calendar,
                  Direction direction, int64_t size, int32_t cps,
                  FileCategory category, char* lineBuffer) {
  // With the thread no row is written at once (StartListedRows).
  RowThread* rows = Rows.thread.get();
  if (rows != nullptr) {
    RowBatch& batch = *rows->filling;
    StoreListedTransfer<true>(&batch.records[batch.count], texts, calendar,
                              direction, size, cps, category);
    if (++batch.count == kBatchRows) HandOverBatch(rows);
    return;
  }
  if (Rows.filesListAtOnce == nullptr && Rows.csvAtOnce == nullptr) return;
  WriteRowsAtOnce(texts, calendar, direction, size, cps, category,
                  lineBuffer);
}

void FinishListedRows() {
  RowThread* rows = Rows.thread.get();
  if (rows != nullptr) {
    {
      PlatStreamFence();
      std::lock_guard<std::mutex> lock(rows->sync.mutex);
      // The batch being filled is free (HandOverBatch waited for it).
      if (rows->filling->count > 0) ++rows->ring.claimed;
      rows->sync.stop = true;
    }
    rows->sync.changed.notify_all();
    rows->thread.join();
  }
  Rows = ListedRowsState{};
}
