// One log's bytes: plain data read straight into the caller's buffer, or
// compressed data decompressed by a thread of its own into a ring of chunks
// ahead of the reads, so that the pass never waits on the library while
// there is decompressed data.
#include "platform/log_input.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "base/slot_ring.h"
#include "platform/log_decompress.h"
#include "platform/platform.h"

namespace {

// Four chunks of 256 KB: enough for the thread to stay a few blocks of the
// pass ahead, one megabyte whatever the log's size.
constexpr size_t kChunks = 4;
constexpr size_t kChunkSize = 256 * 1024;

// A decompressed chunk; one shorter than kChunkSize is the last.
struct AheadChunk {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};

// The decompressed chunks on the one ring type: the thread claims the free
// chunks in turn and fills them, the reads empty them in order and hand
// them back. Both counters are read and changed under mutex, so that each
// side can wait for the other on changed.
struct AheadRing {
  SlotRing<AheadChunk> chunks{kChunks};  // claimed: filled; handedBack:
                                         // emptied
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;    // under mutex: the reads are over
  size_t at = 0;        // the reads' place in chunk taken
  std::thread thread;
};

}  // namespace

struct LogInput {
  PlatFile* file = nullptr;
  bool started = false;  // the magic bytes were looked at
  bool ended = false;    // every byte was given
  char magic[kLogMagicMax] = {};
  size_t magicSize = 0;  // plain: magic bytes not yet given
  size_t magicAt = 0;
  Decompressor* decompressor = nullptr;  // compressed data only
  std::unique_ptr<AheadRing> ring;       // while the thread runs
  std::string damage;  // the decompressor's, written before the last chunk
  bool readFailed = false;  // PlatReadFailed of the file, kept past its close
};

namespace {

// The thread: fills each free chunk in turn until the data ends.
void FillAhead(LogInput* input) {
  AheadRing& ring = *input->ring;
  std::string damage;
  for (;;) {
    AheadChunk* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(ring.mutex);
      ring.changed.wait(lock, [&] {
        return ring.stop || ring.chunks.IsFree(ring.chunks.claimed);
      });
      if (ring.stop) return;
      chunk = &ring.chunks.At(ring.chunks.claimed);
    }
    size_t size = Decompress(input->decompressor, chunk->data.get(),
                             kChunkSize, &damage);
    {
      std::lock_guard<std::mutex> lock(ring.mutex);
      chunk->size = size;
      ++ring.chunks.claimed;
      if (size < kChunkSize) input->damage = damage;
    }
    ring.changed.notify_all();
    if (size < kChunkSize) return;
  }
}

// Starts the thread and its ring; false, with neither, when the system
// gives no thread or no memory, and the reads decompress themselves.
bool StartAhead(LogInput* input) {
  std::unique_ptr<AheadRing> ring(new (std::nothrow) AheadRing);
  if (ring == nullptr) return false;
  for (uint64_t sequence = 0; sequence < kChunks; ++sequence) {
    std::unique_ptr<char[]>& data = ring->chunks.At(sequence).data;
    data.reset(new (std::nothrow) char[kChunkSize]);
    if (data == nullptr) return false;
  }
  input->ring = std::move(ring);
  if (!PlatStartThread(&input->ring->thread, [input] { FillAhead(input); })) {
    input->ring.reset();
    return false;
  }
  return true;
}

void StopAhead(LogInput* input) {
  if (input->ring == nullptr) return;
  AheadRing& ring = *input->ring;
  {
    std::lock_guard<std::mutex> lock(ring.mutex);
    ring.stop = true;
  }
  ring.changed.notify_all();
  ring.thread.join();
  input->ring.reset();
}

// Copies decompressed bytes out of the ring; fewer than size only once the
// last chunk is used up.
size_t ReadAhead(LogInput* input, char* buffer, size_t size) {
  AheadRing& ring = *input->ring;
  size_t done = 0;
  while (done < size) {
    AheadChunk* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(ring.mutex);
      ring.changed.wait(lock, [&] {
        return ring.chunks.claimed > ring.chunks.handedBack.load();
      });
      chunk = &ring.chunks.At(ring.chunks.handedBack.load());
    }
    size_t chunkSize = chunk->size;
    size_t part = chunkSize - ring.at < size - done ? chunkSize - ring.at
                                                    : size - done;
    std::memcpy(buffer + done, chunk->data.get() + ring.at, part);
    done += part;
    ring.at += part;
    if (ring.at < chunkSize) continue;
    bool last = chunkSize < kChunkSize;
    {
      std::lock_guard<std::mutex> lock(ring.mutex);
      ++ring.chunks.handedBack;
      ring.at = 0;
    }
    ring.changed.notify_all();
    if (last) {
      input->ended = true;
      break;
    }
  }
  return done;
}

// Looks at the magic bytes: plain data keeps them to give first; compressed
// data gets its decompressor and, where it can, its thread.
void StartReading(LogInput* input) {
  input->started = true;
  input->magicSize = PlatRead(input->file, input->magic, kLogMagicMax);
  LogFormat format = FormatOfMagic(input->magic, input->magicSize);
  if (format == LogFormat::kPlain) return;
  if (!CanDecompress(format)) {
    input->damage = "xz and zstd data can't be unpacked by this build";
    input->magicSize = 0;
    input->ended = true;
    return;
  }
  input->decompressor = StartDecompressor(format, input->file, input->magic,
                                          input->magicSize);
  input->magicSize = 0;
  if (input->decompressor == nullptr) {
    input->damage = "out of memory for the decompression";
    input->ended = true;
    return;
  }
  StartAhead(input);
}

}  // namespace

LogInput* StartLogInput(PlatFile* file) {
  LogInput* input = new (std::nothrow) LogInput;
  if (input == nullptr) {
    PlatClose(file);
    return nullptr;
  }
  input->file = file;
  return input;
}

size_t ReadLogInput(LogInput* input, char* buffer, size_t size) {
  if (input->file == nullptr || input->ended || size == 0) return 0;
  if (!input->started) StartReading(input);
  if (input->ended) return 0;
  if (input->ring != nullptr) return ReadAhead(input, buffer, size);
  if (input->decompressor != nullptr) {
    size_t got = Decompress(input->decompressor, buffer, size, &input->damage);
    if (got < size) input->ended = true;
    return got;
  }
  size_t done = 0;
  if (input->magicAt < input->magicSize) {
    done = input->magicSize - input->magicAt < size
               ? input->magicSize - input->magicAt
               : size;
    std::memcpy(buffer, input->magic + input->magicAt, done);
    input->magicAt += done;
    if (input->magicSize < kLogMagicMax) {  // the file is that short
      if (input->magicAt == input->magicSize) input->ended = true;
      return done;
    }
  }
  done += PlatRead(input->file, buffer + done, size - done);
  if (done < size) input->ended = true;
  return done;
}

void FinishLogInput(LogInput* input) {
  if (input == nullptr) return;
  StopAhead(input);
  FreeDecompressor(input->decompressor);
  input->decompressor = nullptr;
  if (input->file != nullptr && PlatReadFailed(input->file)) {
    input->readFailed = true;
  }
  PlatClose(input->file);
  input->file = nullptr;
  input->ended = true;
}

std::string_view LogInputDamage(const LogInput* input) {
  return input->damage;
}

bool LogInputReadFailed(const LogInput* input) { return input->readFailed; }

void CloseLogInput(LogInput* input) {
  FinishLogInput(input);
  delete input;
}
