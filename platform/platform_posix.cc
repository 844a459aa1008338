// File services on POSIX systems. Files are plain descriptors with buffers of
// our own, so that DOS text translation works the same on every OS.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t kWriteBufferSize = 64 * 1024;
// The console gets 16 bytes of line counter for every log line.
constexpr size_t kConsoleBufferSize = 128 * 1024;
constexpr size_t kNoNul = static_cast<size_t>(-1);
// A report that is written anew is handed to the disk in steps of this
// many bytes (see StartWriteBehind).
constexpr int64_t kWriteBehindStep = 4 << 20;
// A report written anew that reaches this size gets a writer thread of its
// own (see StartBackgroundWriter).
constexpr int64_t kBackgroundWriterFrom = 4 << 20;
// Large blocks keep the log pass at the speed of the disk; the buffer must
// hold at least one piece and the byte after it.
constexpr size_t kReadBufferSize = 256 * 1024;
static_assert(kReadBufferSize > kLinePieceMax + 1);
constexpr char kCtrlZ = 0x1A;

enum class FileKind { kTextWrite, kTextRead, kRaw };

int FailCountdown = 0;
std::atomic<int> ThreadStartsLeft{-1};  // -1: no test switch

// True when the test switch says that this operation fails.
bool InjectedFailure() {
  if (FailCountdown <= 0) return false;
  if (--FailCountdown != 0) return false;
  errno = EIO;  // callers that look at errno see a real failure
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The thread that writes a large report's buffers (see StartBackgroundWriter):
// a ring of buffers that the stream fills and the thread writes in turn.
struct BackgroundWriter {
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

}  // namespace

struct PlatFile {
  int fd = -1;
  FileKind kind = FileKind::kRaw;
  bool failed = false;             // a write failed; reported by PlatClose
  std::vector<char> buffer;        // pending output, or read-ahead
  size_t begin = 0;                // read: first unread byte in buffer
  size_t end = 0;                  // end of valid (read) or pending (write)
                                   // bytes in buffer
  size_t nulAt = kNoNul;           // read: first NUL in begin..end, if any
  bool dataEnded = false;          // read: end of file, error or Ctrl-Z seen
  // write: a regular file written from its start, whose written bytes are
  // handed to the disk as they come (StartWriteBehind).
  bool writeBehind = false;
  int64_t position = 0;            // write: offset of the next flushed byte
  int64_t behindFrom = 0;          // write: first byte not yet handed over
  // write: the thread that writes the buffers, once the file is large;
  // position and behindFrom are then its own while it runs.
  std::unique_ptr<BackgroundWriter> writer;
};

namespace {

PlatFile* OpenFd(const char* path, int flags, FileKind kind) {
  if (InjectedFailure()) return nullptr;
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat info;
  // A directory opens read-only on POSIX; as a text file it is no file.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  PlatFile* file = new PlatFile;
  file->fd = fd;
  file->kind = kind;
  if (kind == FileKind::kTextWrite) file->buffer.resize(kWriteBufferSize);
  // A text file that is read gets its buffer at its first read: the log
  // pass reads the log in blocks of its own.
  return file;
}

// Starts the writing out of the bytes flushed so far, once there are enough
// of them, without waiting for it. A file system that is told nothing keeps
// a report that replaces an old one in memory until its close and then
// writes it all there (ext4 does so for a file emptied on opening): the
// close of a files list of hundreds of megabytes would take a noticeable
// time. Advice only: its failure changes nothing.
void StartWriteBehind(PlatFile* file) {
#ifdef SYNC_FILE_RANGE_WRITE
  if (!file->writeBehind ||
      file->position - file->behindFrom < kWriteBehindStep) {
    return;
  }
  ::sync_file_range(file->fd, file->behindFrom,
                    file->position - file->behindFrom, SYNC_FILE_RANGE_WRITE);
  file->behindFrom = file->position;
#else
  (void)file;
#endif
}

// Writes bytes at the file's position and starts their writing out.
bool WriteAt(PlatFile* file, const char* data, size_t size) {
  bool ok = WriteAll(file->fd, data, size);
  file->position += static_cast<int64_t>(size);
  StartWriteBehind(file);
  return ok;
}

// The writer thread: writes each buffer handed over, in order.
void WriteBuffers(PlatFile* file) {
  BackgroundWriter& writer = *file->writer;
  std::unique_lock<std::mutex> lock(writer.mutex);
  for (;;) {
    writer.writerWaits = true;
    writer.changed.wait(
        lock, [&] { return writer.queued != writer.written || writer.stop; });
    writer.writerWaits = false;
    if (writer.queued == writer.written) return;  // stopped, all written
    size_t slot = writer.written % BackgroundWriter::kBuffers;
    lock.unlock();
    bool ok = WriteAt(file, writer.buffers[slot].data(), writer.sizes[slot]);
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

// A report that grows large gets a thread that writes its buffers, so that
// the thread filling it doesn't spend its time in the system's copies: the
// files list of a large log is hundreds of megabytes, written by the thread
// that records the transfers during the pass.
// Without a thread, or the memory for its buffers, the stream goes on
// writing itself.
void StartBackgroundWriter(PlatFile* file) {
  try {
    auto writer = std::make_unique<BackgroundWriter>();
    for (std::vector<char>& buffer : writer->buffers) {
      buffer.resize(kWriteBufferSize);
    }
    file->writer = std::move(writer);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!PlatStartThread(&file->writer->thread, [file] { WriteBuffers(file); })) {
    file->writer.reset();
  }
}

// Hands the stream's buffer to the writer, taking a free one in its place.
void HandOverBuffer(PlatFile* file) {
  BackgroundWriter& writer = *file->writer;
  std::unique_lock<std::mutex> lock(writer.mutex);
  writer.streamWaits = true;
  writer.changed.wait(lock, [&] {
    return writer.queued - writer.written < BackgroundWriter::kBuffers;
  });
  writer.streamWaits = false;
  size_t slot = writer.queued % BackgroundWriter::kBuffers;
  std::swap(file->buffer, writer.buffers[slot]);
  writer.sizes[slot] = file->end;
  ++writer.queued;
  if (writer.failed) file->failed = true;
  bool wake = writer.writerWaits;
  lock.unlock();
  if (wake) writer.changed.notify_all();
  file->end = 0;
}

// Lets the writer write every buffer and end; the stream writes itself
// from then on.
void StopBackgroundWriter(PlatFile* file) {
  if (file->writer == nullptr) return;
  BackgroundWriter& writer = *file->writer;
  {
    std::lock_guard<std::mutex> lock(writer.mutex);
    writer.stop = true;
  }
  writer.changed.notify_all();
  writer.thread.join();
  if (writer.failed) file->failed = true;
  file->writer.reset();
}

bool Flush(PlatFile* file) {
  if (file->kind != FileKind::kTextWrite || file->end == 0) return true;
  if (file->writer != nullptr) {
    HandOverBuffer(file);
    return !file->failed;
  }
  if (!WriteAt(file, file->buffer.data(), file->end)) file->failed = true;
  file->end = 0;
  if (file->writeBehind && file->position >= kBackgroundWriterFrom) {
    StartBackgroundWriter(file);
  }
  return !file->failed;
}

void Append(PlatFile* file, const char* data, size_t size) {
  if (file->end + size > kWriteBufferSize) Flush(file);
  if (size >= kWriteBufferSize) {
    StopBackgroundWriter(file);
    if (!WriteAt(file, data, size)) file->failed = true;
    return;
  }
  std::memcpy(file->buffer.data() + file->end, data, size);
  file->end += size;
}

// The first line end of data[0, size): sixteen bytes a step where SSE2 is
// there (every x86-64 has it), then eight, without the call of memchr, which
// costs as much as the search on a line of a log.
const char* FindLineEnd(const char* data, size_t size) {
  if constexpr (std::endian::native != std::endian::little) {
    return static_cast<const char*>(std::memchr(data, '\n', size));
  }
  size_t at = 0;
#ifdef __SSE2__
  const __m128i lineEnds = _mm_set1_epi8('\n');
  for (; at + 16 <= size; at += 16) {
    __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    unsigned found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineEnds)));
    if (found != 0) return data + at + std::countr_zero(found);
  }
#endif
  constexpr uint64_t kLineEnds = 0x0101010101010101u * '\n';
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, data + at, 8);
    // 0 in each byte that is "\n"
    size_t found = PlatFirstZeroByte(word ^ kLineEnds);
    if (found < 8) return data + at + found;
  }
  for (; at < size; ++at) {
    if (data[at] == '\n') return data + at;
  }
  return nullptr;
}

// The first NUL in buffer[from, end), or kNoNul.
size_t FindNul(const PlatFile* file, size_t from) {
  const char* data = file->buffer.data();
  const void* nul = std::memchr(data + from, '\0', file->end - from);
  return nul == nullptr ? kNoNul : static_cast<size_t>(
                                       static_cast<const char*>(nul) - data);
}

// Refills the read buffer so that at least kLinePieceMax + 1 bytes are
// available, unless the data ends first.
void Fill(PlatFile* file) {
  if (file->dataEnded) return;
  if (file->buffer.empty()) file->buffer.resize(kReadBufferSize);
  char* data = file->buffer.data();
  if (file->begin > 0) {
    std::memmove(data, data + file->begin, file->end - file->begin);
    file->end -= file->begin;
    if (file->nulAt != kNoNul) file->nulAt -= file->begin;
    file->begin = 0;
  }
  while (!file->dataEnded && file->end <= kLinePieceMax) {
    ssize_t n = ::read(file->fd, data + file->end, kReadBufferSize - file->end);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->dataEnded = true;
      break;
    }
    const char* stop = static_cast<const char*>(
        std::memchr(data + file->end, kCtrlZ, static_cast<size_t>(n)));
    size_t added = file->end;
    if (stop != nullptr) {
      file->end = static_cast<size_t>(stop - data);
      file->dataEnded = true;
    } else {
      file->end += static_cast<size_t>(n);
    }
    if (file->nulAt == kNoNul) file->nulAt = FindNul(file, added);
  }
}

}  // namespace

PlatFile* PlatCreateText(const char* path) {
  PlatFile* file =
      OpenFd(path, O_WRONLY | O_CREAT | O_TRUNC, FileKind::kTextWrite);
  struct stat info;
  if (file != nullptr && ::fstat(file->fd, &info) == 0 &&
      S_ISREG(info.st_mode)) {
    file->writeBehind = true;
  }
  return file;
}

PlatFile* PlatCreateTextExclusive(const char* path) {
  return OpenFd(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                FileKind::kTextWrite);
}


PlatFile* PlatAppendText(const char* path) {
  return OpenFd(path, O_WRONLY | O_APPEND | O_NOFOLLOW, FileKind::kTextWrite);
}

PlatFile* PlatOpenTextUpdate(const char* path) {
  return OpenFd(path, O_RDWR | O_NOFOLLOW, FileKind::kTextWrite);
}

PlatFile* PlatOpenTextRead(const char* path) {
  return OpenFd(path, O_RDONLY, FileKind::kTextRead);
}

// POSIX has no share modes: every open lets other processes read and write.
PlatFile* PlatOpenShared(const char* path) { return PlatOpenTextRead(path); }

PlatFile* PlatOpenRaw(const char* path) {
  return OpenFd(path, O_RDONLY, FileKind::kRaw);
}

bool PlatClose(PlatFile* file) {
  if (file == nullptr) return true;
  Flush(file);
  StopBackgroundWriter(file);
  bool ok = !file->failed;
  if (::close(file->fd) != 0) ok = false;
  delete file;
  return ok;
}

void PlatWrite(PlatFile* file, std::string_view text) {
  while (!text.empty()) {
    size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) {
      Append(file, text.data(), text.size());
      return;
    }
    Append(file, text.data(), lineEnd);
    Append(file, "\r\n", 2);
    text.remove_prefix(lineEnd + 1);
  }
}

void PlatWriteLine(PlatFile* file, std::string_view text) {
  size_t body = text.size() - 1;
  if (text.empty() || text[body] != '\n' ||
      std::memchr(text.data(), '\n', body) != nullptr) {
    PlatWrite(file, text);
    return;
  }
  if (file->end + body + 2 > kWriteBufferSize) {
    Append(file, text.data(), body);
    Append(file, "\r\n", 2);
    return;
  }
  char* at = file->buffer.data() + file->end;
  std::memcpy(at, text.data(), body);
  at[body] = '\r';
  at[body + 1] = '\n';
  file->end += body + 2;
}

char* PlatLineRoom(PlatFile* file, size_t size) {
  if (size + 2 > kWriteBufferSize) return nullptr;
  if (file->end + size + 2 > kWriteBufferSize) Flush(file);
  return file->buffer.data() + file->end;
}

void PlatEndLineInRoom(PlatFile* file, size_t size) {
  char* at = file->buffer.data() + file->end + size;
  at[0] = '\r';
  at[1] = '\n';
  file->end += size + 2;
}

void PlatWriteRaw(PlatFile* file, const void* data, size_t size) {
  Append(file, static_cast<const char*>(data), size);
}

bool PlatRewind(PlatFile* file) {
  Flush(file);
  StopBackgroundWriter(file);
  if (file->failed || ::lseek(file->fd, 0, SEEK_SET) != 0) return false;
  file->position = 0;
  file->behindFrom = 0;
  return true;
}

bool PlatSeekEnd(PlatFile* file) {
  Flush(file);
  StopBackgroundWriter(file);
  // Only a file written from its start is written behind.
  file->writeBehind = false;
  return !file->failed && ::lseek(file->fd, 0, SEEK_END) >= 0;
}

PlatPiece PlatCutLinePiece(char* start, size_t available) {
  // A piece of kLinePieceMax characters may still end in CR LF, so one byte
  // more is searched for the line end.
  size_t window = available < kLinePieceMax + 1 ? available : kLinePieceMax + 1;
  const char* lf = FindLineEnd(start, window);
  if (lf != nullptr && lf > start && lf[-1] == '\r') {
    size_t size = static_cast<size_t>(lf - start);
    start[size - 1] = '\n';  // CR LF becomes one line end, in place
    return {size, size + 1};
  }
  if (lf != nullptr && lf - start < static_cast<ptrdiff_t>(kLinePieceMax)) {
    size_t size = static_cast<size_t>(lf - start) + 1;
    return {size, size};
  }
  size_t size = available < kLinePieceMax ? available : kLinePieceMax;
  return {size, size};
}

bool PlatReadLineText(PlatFile* file, std::string_view* piece,
                      std::string_view* text) {
  if (file->end - file->begin <= kLinePieceMax) Fill(file);
  char* start = file->buffer.data() + file->begin;
  size_t available = file->end - file->begin;
  if (available == 0) return false;
  PlatPiece cut = PlatCutLinePiece(start, available);
  *piece = std::string_view(start, cut.size);
  *text = *piece;
  size_t nextBegin = file->begin + cut.consumed;
  if (file->nulAt < nextBegin) {
    if (file->nulAt < file->begin + cut.size) {
      *text = piece->substr(0, file->nulAt - file->begin);
    }
    file->nulAt = FindNul(file, nextBegin);
  }
  file->begin = nextBegin;
  return true;
}

bool PlatReadLinePiece(PlatFile* file, std::string_view* piece) {
  std::string_view text;
  return PlatReadLineText(file, piece, &text);
}

size_t PlatRead(PlatFile* file, void* buffer, size_t size) {
  size_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = ::read(file->fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool PlatSeek(PlatFile* file, int64_t offset) {
  return offset >= 0 && ::lseek(file->fd, offset, SEEK_SET) == offset;
}

int64_t PlatLength(PlatFile* file) {
  struct stat info;
  if (::fstat(file->fd, &info) != 0) return -1;
  return info.st_size;
}

PlatFile* PlatCreateTempText(const char* prefix, std::string* name) {
  name->clear();
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter = 0;
  unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned value = seed ^ (++counter * 40503u) ^
                     static_cast<unsigned>(PlatMilliseconds());
    std::string candidate = prefix;
    // Five characters keep the name within eight characters, as DOS wants.
    for (int i = 0; i < 5; ++i) {
      candidate += kLetters[value % 36];
      value /= 36;
    }
    PlatFile* file = PlatCreateTextExclusive(candidate.c_str());
    if (file != nullptr) {
      *name = candidate;
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool PlatExists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

bool PlatDelete(const char* path) { return ::unlink(path) == 0; }

bool PlatRename(const char* from, const char* to) {
  if (InjectedFailure()) return false;
  return ::rename(from, to) == 0;
}

namespace {

char ConsoleData[kConsoleBufferSize];
std::string* ConsoleCapture = nullptr;

}  // namespace

PlatConsoleBuffer PlatConsole = {ConsoleData, 0, kConsoleBufferSize, nullptr,
                                  nullptr};

void PlatConsoleHoldBack(void (*write)(void* context), void* context) {
  PlatConsole.heldBack = write;
  PlatConsole.heldBackContext = context;
}

void PlatConsoleReleaseHeldBack() {
  void (*write)(void*) = PlatConsole.heldBack;
  if (write == nullptr) return;
  PlatConsole.heldBack = nullptr;
  write(PlatConsole.heldBackContext);
  PlatConsole.heldBack = write;
}

void PlatConsoleWriteSlow(std::string_view text) {
  if (ConsoleCapture != nullptr) {
    ConsoleCapture->append(text);
    return;
  }
  PlatConsoleFlush();
  if (text.size() > kConsoleBufferSize) {
    WriteAll(STDOUT_FILENO, text.data(), text.size());
    return;
  }
  std::memcpy(ConsoleData, text.data(), text.size());
  PlatConsole.used = text.size();
  PlatConsole.room = kConsoleBufferSize - text.size();
}

void PlatConsolePrintf(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  size_t size = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n)
                                                     : sizeof text - 1;
  PlatConsoleWrite(std::string_view(text, size));
}

bool PlatConsoleReserveSlow(size_t size, char** room) {
  if (ConsoleCapture != nullptr || size > kConsoleBufferSize) return false;
  PlatConsoleFlush();
  *room = ConsoleData;
  return true;
}

void PlatConsoleFlush() {
  if (PlatConsole.used != 0) WriteAll(STDOUT_FILENO, ConsoleData, PlatConsole.used);
  PlatConsole.used = 0;
  PlatConsole.room = ConsoleCapture == nullptr ? kConsoleBufferSize : 0;
}

bool PlatConsoleIsTerminal() {
  return ConsoleCapture == nullptr && ::isatty(STDOUT_FILENO) == 1;
}

int64_t PlatMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PlatConsoleCapture(std::string* capture) {
  PlatConsoleFlush();
  ConsoleCapture = capture;
  PlatConsole.room = capture == nullptr ? kConsoleBufferSize : 0;
}

void PlatFailNthOperation(int n) { FailCountdown = n; }

bool PlatStartThread(std::thread* thread, std::function<void()> body) {
  int left = ThreadStartsLeft;
  while (left > 0 && !ThreadStartsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return false;
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PlatFailThreadStartsAfter(int starts) { ThreadStartsLeft = starts; }
