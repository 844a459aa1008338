// File services on POSIX systems. Files are plain descriptors with buffers of
// our own, so that DOS text translation works the same on every OS.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kWriteBufferSize = 64 * 1024;
// Large blocks keep the log pass at the speed of the disk; the buffer must
// hold at least one piece and the byte after it.
constexpr size_t kReadBufferSize = 256 * 1024;
static_assert(kReadBufferSize > kLinePieceMax + 1);
constexpr char kCtrlZ = 0x1A;

enum class FileKind { kTextWrite, kTextRead, kRaw };

int FailCountdown = 0;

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

}  // namespace

struct PlatFile {
  int fd = -1;
  FileKind kind = FileKind::kRaw;
  bool failed = false;             // a write failed; reported by PlatClose
  std::vector<char> buffer;        // pending output, or read-ahead
  size_t begin = 0;                // read: first unread byte in buffer
  size_t end = 0;                  // read: end of valid bytes in buffer
  bool dataEnded = false;          // read: end of file, error or Ctrl-Z seen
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
  if (kind == FileKind::kTextWrite) file->buffer.reserve(kWriteBufferSize);
  if (kind == FileKind::kTextRead) file->buffer.resize(kReadBufferSize);
  return file;
}

bool Flush(PlatFile* file) {
  if (file->kind != FileKind::kTextWrite || file->buffer.empty()) return true;
  if (!WriteAll(file->fd, file->buffer.data(), file->buffer.size()))
    file->failed = true;
  file->buffer.clear();
  return !file->failed;
}

void Append(PlatFile* file, const char* data, size_t size) {
  if (file->buffer.size() + size > kWriteBufferSize) Flush(file);
  if (size >= kWriteBufferSize) {
    if (!WriteAll(file->fd, data, size)) file->failed = true;
    return;
  }
  file->buffer.insert(file->buffer.end(), data, data + size);
}

// Refills the read buffer so that at least kLinePieceMax + 1 bytes are
// available, unless the data ends first.
void Fill(PlatFile* file) {
  if (file->dataEnded) return;
  char* data = file->buffer.data();
  if (file->begin > 0) {
    std::memmove(data, data + file->begin, file->end - file->begin);
    file->end -= file->begin;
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
    if (stop != nullptr) {
      file->end = static_cast<size_t>(stop - data);
      file->dataEnded = true;
    } else {
      file->end += static_cast<size_t>(n);
    }
  }
}

}  // namespace

PlatFile* PlatCreateText(const char* path) {
  return OpenFd(path, O_WRONLY | O_CREAT | O_TRUNC, FileKind::kTextWrite);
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
  bool ok = Flush(file) && !file->failed;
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

void PlatWriteRaw(PlatFile* file, const void* data, size_t size) {
  Append(file, static_cast<const char*>(data), size);
}

bool PlatRewind(PlatFile* file) {
  return Flush(file) && ::lseek(file->fd, 0, SEEK_SET) == 0;
}

bool PlatSeekEnd(PlatFile* file) {
  return Flush(file) && ::lseek(file->fd, 0, SEEK_END) >= 0;
}

bool PlatReadLinePiece(PlatFile* file, std::string_view* piece) {
  if (file->end - file->begin <= kLinePieceMax) Fill(file);
  char* start = file->buffer.data() + file->begin;
  size_t available = file->end - file->begin;
  if (available == 0) return false;
  // A piece of kLinePieceMax characters may still end in CR LF, so one byte
  // more is searched for the line end.
  size_t window = available < kLinePieceMax + 1 ? available : kLinePieceMax + 1;
  const char* lf = static_cast<const char*>(std::memchr(start, '\n', window));
  if (lf != nullptr) {
    size_t at = static_cast<size_t>(lf - start);
    if (at > 0 && start[at - 1] == '\r') {
      start[at - 1] = '\n';  // CR LF becomes one line end, in place
      *piece = std::string_view(start, at);
      file->begin += at + 1;
      return true;
    }
    if (at + 1 <= kLinePieceMax) {
      *piece = std::string_view(start, at + 1);
      file->begin += at + 1;
      return true;
    }
  }
  size_t size = available < kLinePieceMax ? available : kLinePieceMax;
  *piece = std::string_view(start, size);
  file->begin += size;
  return true;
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

struct Console {
  std::string* capture = nullptr;
  char buffer[64 * 1024];
  size_t used = 0;
};
Console TheConsole;

}  // namespace

void PlatConsoleWrite(std::string_view text) {
  if (TheConsole.capture != nullptr) {
    TheConsole.capture->append(text);
    return;
  }
  if (TheConsole.used + text.size() > sizeof TheConsole.buffer) {
    PlatConsoleFlush();
    if (text.size() > sizeof TheConsole.buffer) {
      WriteAll(STDOUT_FILENO, text.data(), text.size());
      return;
    }
  }
  std::memcpy(TheConsole.buffer + TheConsole.used, text.data(), text.size());
  TheConsole.used += text.size();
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

void PlatConsoleFlush() {
  if (TheConsole.used == 0) return;
  WriteAll(STDOUT_FILENO, TheConsole.buffer, TheConsole.used);
  TheConsole.used = 0;
}

bool PlatConsoleIsTerminal() {
  return TheConsole.capture == nullptr && ::isatty(STDOUT_FILENO) == 1;
}

int64_t PlatMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PlatConsoleCapture(std::string* capture) {
  PlatConsoleFlush();
  TheConsole.capture = capture;
}

void PlatFailNthOperation(int n) { FailCountdown = n; }
