// The thread that writes a large report's buffers: a report that grows large
// gets one, so that the thread filling it doesn't spend its time in the
// system's copies (the files list of a large log is hundreds of megabytes,
// written during the pass).
#include "platform/text_file.h"

#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "base/slot_ring.h"

// A buffer handed to the writer and the number of its bytes to write.
struct WriterSlot {
  StreamBuffer buffer;
  size_t size = 0;
};

// A ring of buffers that the stream fills and the thread writes in turn:
// the stream claims the slots, the thread hands them back once written.
struct ReportWriter {
  // Three, besides the one the stream fills: four ran the 1 GB log with a
  // files list and a CSV no faster (0.31 s against 0.30 s on 15
  // processors, 0.78 s against 0.83 s on two, medians of 9 runs by turns)
  // and took 64 KB more for each such stream.
  static constexpr size_t kBuffers = 3;
  // A writer that has written every buffer sleeps until this many are
  // handed over: a wake costs the waking thread a system call, some 12
  // microseconds here, and a writer woken for each 64 KB buffer cost the
  // thread that fills a files list and a CSV 80 ms of a 1 GB run.
  static constexpr uint64_t kWakeBuffers = 2;
  SlotRing<WriterSlot> ring{kBuffers};  // claimed: handed over; handedBack:
                                        // written
  SlotRingLock sync;    // the stream produces, the thread consumes
  bool failed = false;  // a write failed; under sync.mutex
  std::thread thread;
};

PlatFile::PlatFile() = default;
PlatFile::~PlatFile() = default;

namespace {

// The writer thread: writes each buffer handed over, in order.
void WriteBuffers(PlatFile* file) {
  ReportWriter& writer = *file->writer;
  std::unique_lock<std::mutex> lock(writer.sync.mutex);
  for (;;) {
    writer.sync.consumerWaits = true;
    SlotRing<WriterSlot>& ring = writer.ring;
    writer.sync.changed.wait(lock, [&] {
      return ring.claimed != ring.handedBack.load() || writer.sync.stop;
    });
    writer.sync.consumerWaits = false;
    uint64_t sequence = ring.handedBack.load();
    if (ring.claimed == sequence) return;  // stopped, all written
    WriterSlot& slot = ring.At(sequence);
    bool ok = !writer.failed;  // after a failure nothing more is written
    lock.unlock();
    if (ok) ok = WriteAt(file, slot.buffer.data(), slot.size);
    lock.lock();
    if (!ok) writer.failed = true;
    ring.handedBack = sequence + 1;
    if (writer.sync.producerWaits) {
      lock.unlock();
      writer.sync.changed.notify_all();
      lock.lock();
    }
  }
}

}  // namespace

void StartReportWriter(PlatFile* file) {
  std::unique_ptr<ReportWriter> writer(new (std::nothrow) ReportWriter);
  if (writer == nullptr) {
    file->writerRefused = true;
    return;
  }
  for (uint64_t i = 0; i < writer->ring.size(); ++i) {
    if (!AllocateBuffer(&writer->ring.At(i).buffer, kWriteBufferSize)) {
      file->writerRefused = true;
      return;
    }
  }
  file->writer = std::move(writer);
  if (!PlatStartThread(&file->writer->thread, [file] { WriteBuffers(file); })) {
    file->writer.reset();
    file->writerRefused = true;
  }
}

void HandOverBuffer(PlatFile* file) {
  ReportWriter& writer = *file->writer;
  std::unique_lock<std::mutex> lock(writer.sync.mutex);
  writer.sync.producerWaits = true;
  SlotRing<WriterSlot>& ring = writer.ring;
  writer.sync.changed.wait(lock, [&] { return ring.IsFree(ring.claimed); });
  writer.sync.producerWaits = false;
  WriterSlot& slot = ring.At(ring.claimed);
  std::swap(file->buffer, slot.buffer);
  slot.size = file->end;
  ++ring.claimed;
  if (writer.failed) file->failed = true;
  uint64_t pending = ring.claimed - ring.handedBack.load();
  bool wake =
      writer.sync.consumerWaits && pending >= ReportWriter::kWakeBuffers;
  lock.unlock();
  if (wake) writer.sync.changed.notify_all();
  file->end = 0;
}

void StopReportWriter(PlatFile* file) {
  if (file->writer == nullptr) return;
  ReportWriter& writer = *file->writer;
  {
    std::lock_guard<std::mutex> lock(writer.sync.mutex);
    writer.sync.stop = true;
  }
  writer.sync.changed.notify_all();
  writer.thread.join();
  if (writer.failed) file->failed = true;
  file->writer.reset();
}
