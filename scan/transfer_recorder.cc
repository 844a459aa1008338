// Recording of transfers, and the thread that records them during the pass.
#include "scan/transfer_recorder.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "settings/run_settings.h"
#include "platform/cpu.h"
#include "platform/platform.h"
#include "reports/format.h"
#include "scan/log_pass.h"
#include "scan/wait_point.h"
#include "stats/addr_stats.h"

namespace {

// Transfers go over in batches; a few batches in flight keep both sides
// busy.
constexpr size_t kBatchRows = 1024;
constexpr size_t kBatchesInFlight = 4;
// A recorder that waits for batches is woken when this many are there:
// waking a thread costs as much as recording many records.
constexpr uint64_t kRecorderWakeBatches = 2;
// Records of a batch whose counter cells are fetched ahead of their count.
constexpr size_t kCellsAhead = 8;

// Copies a text whole from a buffer of the same size; its terminator lies
// within it, and the last byte is set to one all the same.
template <size_t kCapacity>
void CopyWhole(char (&to)[kCapacity], const char (&from)[kCapacity]) {
  std::memcpy(to, from, kCapacity);
  to[kCapacity - 1] = '\0';
}

// The length of a text kept in a fixed buffer, at most kSize - 1: eight
// bytes a step while they lie in the buffer, without the call of strnlen,
// which costs more than the search for texts this short.
template <size_t kSize>
size_t BufferTextLength(const char (&text)[kSize]) {
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= kSize - 1; at += 8) {
      uint64_t word;
      std::memcpy(&word, text + at, 8);
      size_t zero = PlatFirstZeroByte(word);
      if (zero < 8) return at + zero;
    }
  }
  while (at < kSize - 1 && text[at] != '\0') ++at;
  return at;
}

// Writes a text kept in a fixed buffer right-aligned in kWidth columns (a
// longer one whole) and gives its end. The whole buffer is copied in one
// move, so the bytes after the text spill past the field: each later field
// is written over them, and the row ends before the spill of the last.
template <size_t kWidth, size_t kSize>
char* PutBufferRight(char* at, const char (&text)[kSize], size_t length) {
  if (length < kWidth) {
    std::memset(at, ' ', kWidth);
    at += kWidth - length;
  }
  std::memcpy(at, text, kSize);
  return at + length;
}

// "%s %s %20s %s %12s % 10s % 5d\n": the blank flag has no effect on a
// text, so the size column is "%10s". Written by hand rather than through
// snprintf, straight into the stream's buffer: this row is the commonest
// line the tool writes. Every text comes from a buffer of at most
// kRowTextMax bytes, so a row, spills included, is shorter than kRowMax.
void WriteFilesListRow(const FileRow& row, char* lineBuffer) {
  constexpr size_t kRowTextMax = kSizeTextMax > kNumberTextMax ? kSizeTextMax
                                                               : kNumberTextMax;
  constexpr size_t kRowMax = 8 * (kRowTextMax + 1);
  static_assert(kRowMax < kLineBufferSize);
  char sizeText[kSizeTextMax] = {};
  size_t sizeLength = FormatSizeText(sizeText, static_cast<uint64_t>(row.size));
  char digits[kNumberTextMax];
  std::string_view cps = NumberText(row.cps, true, digits);
  char* start = PlatLineRoom(Settings.filesListStream, kRowMax);
  if (start == nullptr) start = lineBuffer;
  char* at = start;
  at = PutBufferRight<0>(at, row.date, BufferTextLength(row.date));
  *at++ = ' ';
  at = PutBufferRight<0>(at, row.time, BufferTextLength(row.time));
  *at++ = ' ';
  at = PutBufferRight<20>(at, row.address, BufferTextLength(row.address));
  *at++ = ' ';
  std::memcpy(at, row.direction == Direction::kInbound ? "=>" : "<=", 2);
  at += 2;
  *at++ = ' ';
  at = PutBufferRight<12>(at, row.name, BufferTextLength(row.name));
  *at++ = ' ';
  at = PutBufferRight<10>(at, sizeText, sizeLength);
  *at++ = ' ';
  at = PutRight(at, cps, 5);
  size_t size = static_cast<size_t>(at - start);
  if (start != lineBuffer) {
    PlatEndLineInRoom(Settings.filesListStream, size);
    return;
  }
  *at++ = '\n';
  PlatWriteLine(Settings.filesListStream, std::string_view(lineBuffer, size + 1));
}

void Record(const TransferRecord& record, char* lineBuffer) {
  if (record.stats != nullptr) {
    AddTransferTo(record.stats, record.row.direction, record.category,
                  record.row.size, record.row.cps);
  }
  if (!record.listed) return;
  AddToCell(record.row.direction == Direction::kInbound ? &FileTotals.inbound
                                                        : &FileTotals.outbound,
            record.row.size, record.row.cps);
  if (Settings.filesListStream != nullptr) WriteFilesListRow(record.row, lineBuffer);
}

// Asks for the counter cell that a record adds to: the cells of a few
// thousand addresses are seldom still in the cache when their next transfer
// comes, with the files list streaming through it.
void PrefetchCell(const TransferRecord& record) {
  if (record.stats == nullptr) return;
  int cell = TrafficCellIndex(record.category, record.row.direction);
  if (cell >= 0) PlatPrefetchForWrite(&record.stats->traffic[cell]);
}

// Copies a record into a batch with stores that bypass the cache: the pass
// never reads the record again, and the recorder's thread reads it from
// memory. Ordinary stores would first fetch each line of the batch from the
// recorder's cache, where it was read last.
void StreamRecord(TransferRecord* to, const TransferRecord& from) {
  static_assert(sizeof(TransferRecord) % 16 == 0 &&
                alignof(TransferRecord) >= 16);
  PlatStreamCopy(to, &from, sizeof(TransferRecord));
}

// Makes the streamed stores visible before the batch is handed over.
void FinishStreaming() { PlatStreamFence(); }

// A batch of records, filled by the pass and read by the recorder. Each
// has a cache line of its own, so that the count of the one being filled
// shares none with the others.
struct alignas(64) Batch {
  std::unique_ptr<TransferRecord[]> records;
  size_t size = 0;
};

// A ring of batches: the pass fills the one after those it handed over,
// the recorder records them in turn. Both sides go by the two counts
// alone, and a side that has to wait waits at its WaitPoint.
constexpr uint64_t kRingBatches = kBatchesInFlight + 1;

struct Recorder {
  Batch batches[kRingBatches];
  // Each count is written by one side only and read by the other; on lines
  // of their own, neither write disturbs the other side's data.
  alignas(64) std::atomic<uint64_t> handedOver{0};  // handed over so far
  alignas(64) std::atomic<uint64_t> recorded{0};    // recorded so far
  alignas(64) std::atomic<bool> finishing{false};  // no more batches come
  WaitPoint recorderWakes;  // batches were handed over, or the finish
  WaitPoint passWakes;      // a batch was recorded
  std::atomic<uint64_t> recorderWakeAt{0};  // the count it waits for
  std::thread thread;
  bool running = false;
};
Recorder Recording;

Batch& BatchAt(uint64_t count) { return Recording.batches[count % kRingBatches]; }

void RecordBatches() {
  char lineBuffer[kLineBufferSize];
  for (uint64_t count = 0;; ++count) {
    // Batches handed over meanwhile are recorded without a wait.
    if (Recording.handedOver == count) {
      Recording.recorderWakeAt = count + kRecorderWakeBatches;
      Recording.recorderWakes.WaitUntil([count] {
        return Recording.handedOver >= count + kRecorderWakeBatches ||
               Recording.finishing;
      });
    }
    if (Recording.handedOver == count) return;  // finishing, all recorded
    const TransferRecord* records = BatchAt(count).records.get();
    const size_t size = BatchAt(count).size;
    for (size_t i = 0; i < size; ++i) {
      if (i + kCellsAhead < size) PrefetchCell(records[i + kCellsAhead]);
      Record(records[i], lineBuffer);
    }
    Recording.recorded = count + 1;
    if (Recording.passWakes.waits) Recording.passWakes.Wake();
  }
}

// Hands the batch being filled over and waits until the next one is free.
void HandOverBatch() {
  FinishStreaming();
  uint64_t count = Recording.handedOver + 1;
  Recording.handedOver = count;
  if (Recording.recorderWakes.waits && count >= Recording.recorderWakeAt) {
    Recording.recorderWakes.Wake();
  }
  Recording.passWakes.WaitUntil(
      [count] { return count - Recording.recorded < kRingBatches; });
  BatchAt(count).size = 0;
}

}  // namespace

void FillFileRow(FileRow* row, const TransferTexts& texts, Direction direction,
                 int64_t size, int32_t cps) {
  CopyWhole(row->date, texts.date);
  CopyWhole(row->time, texts.time);
  CopyWhole(row->address, texts.address);
  CopyWhole(row->name, texts.name);
  row->direction = direction;
  row->size = size;
  row->cps = cps;
}

void PutTransferRecord(const TransferRecord& record) {
  if (!Recording.running) {
    Record(record, ReportLine);
    return;
  }
  Batch& filling = BatchAt(Recording.handedOver);
  StreamRecord(&filling.records[filling.size++], record);
  if (filling.size == kBatchRows) HandOverBatch();
}

void StartTransferRecorder(bool threaded) {
  if (!threaded || Recording.running) return;
  for (Batch& batch : Recording.batches) {
    batch.records.reset(new TransferRecord[kBatchRows]);
    batch.size = 0;
  }
  Recording.handedOver = 0;
  Recording.recorded = 0;
  Recording.finishing = false;
  // Without a thread the transfers are recorded at once, as they come.
  if (!PlatStartThread(&Recording.thread, RecordBatches)) {
    for (Batch& batch : Recording.batches) batch.records.reset();
    return;
  }
  Recording.running = true;
}

void FinishTransferRecorder() {
  if (!Recording.running) return;
  if (BatchAt(Recording.handedOver).size != 0) HandOverBatch();
  Recording.finishing = true;
  Recording.recorderWakes.Wake();
  Recording.thread.join();
  Recording.running = false;
  for (Batch& batch : Recording.batches) batch.records.reset();
}
