// The thread that writes a large report's buffers: a report that grows large
// gets one, so that the thread filling it doesn't spend its time in the
// system's copies (the files list of a large log is hundreds of megabytes,
// written during the pass).
#include "platform/text_file.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

// A ring of buffers that the stream fills and the thread writes in turn.
struct ReportWriter {
  static constexpr size_t kBuffers = 4;
  std::vector<char> buffers[kBuffers];
  size_t sizes[kBuffers] = {};
  // All below under mutex.
  uint64_t queued = 0;   // buffers handed over
  uint64_t written = 0;  // buffers written
  bool failed = false;   // a write failed
  bool stop = false;     // no more buffers come
  bool writerWaits = false;
  bool streamWaits = false;
  std::mutex mutex;
  std::condition_variable changed;
  std::thread thread;
};

PlatFile::PlatFile() = default;
PlatFile::~PlatFile() = default;

namespace {

// The writer thread: writes each buffer handed over, in order.
void WriteBuffers(PlatFile* file) {
  ReportWriter& writer = *file->writer;
  std::unique_lock<std::mutex> lock(writer.mutex);
  for (;;) {
    writer.writerWaits = true;
    writer.changed.wait(
        lock, [&] { return writer.queued != writer.written || writer.stop; });
    writer.writerWaits = false;
    if (writer.queued == writer.written) return;  // stopped, all written
    size_t slot = writer.written % ReportWriter::kBuffers;
    bool ok = !writer.failed;  // after a failure nothing more is written
    lock.unlock();
    if (ok) ok = WriteAt(file, writer.buffers[slot].data(), writer.sizes[slot]);
    lock.lock();
    if (!ok) writer.failed = true;
    ++writer.written;
    if (writer.streamWaits) {
      lock.unlock();
      writer.changed.notify_all();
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
  for (std::vector<char>& buffer : writer->buffers) {
    if (!AllocateBuffer(&buffer, kWriteBufferSize)) {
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
  std::unique_lock<std::mutex> lock(writer.mutex);
  writer.streamWaits = true;
  writer.changed.wait(lock, [&] {
    return writer.queued - writer.written < ReportWriter::kBuffers;
  });
  writer.streamWaits = false;
  size_t slot = writer.queued % ReportWriter::kBuffers;
  std::swap(file->buffer, writer.buffers[slot]);
  writer.sizes[slot] = file->end;
  ++writer.queued;
  if (writer.failed) file->failed = true;
  bool wake = writer.writerWaits;
  lock.unlock();
  if (wake) writer.changed.notify_all();
  file->end = 0;
}

void StopReportWriter(PlatFile* file) {
  if (file->writer == nullptr) return;
  ReportWriter& writer = *file->writer;
  {
    std::lock_guard<std::mutex> lock(writer.mutex);
    writer.stop = true;
  }
  writer.changed.notify_all();
  writer.thread.join();
  if (writer.failed) file->failed = true;
  file->writer.reset();
}
