// The calls of the operating system on POSIX systems: descriptors, the
// clock and standard output.
#include "platform/os.h"

#include <fcntl.h>
#include <iconv.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

int FlagsOf(OsOpenMode mode) {
  switch (mode) {
    case OsOpenMode::kCreate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OsOpenMode::kCreateKeep:
      return O_WRONLY | O_CREAT;
    case OsOpenMode::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    case OsOpenMode::kAppend:
      return O_WRONLY | O_APPEND | O_NOFOLLOW;
    case OsOpenMode::kUpdate:
      return O_RDWR | O_NOFOLLOW;
    case OsOpenMode::kRead:
    case OsOpenMode::kReadShared:  // POSIX has no share modes
      break;
  }
  return O_RDONLY;
}

// Whether the file has no extended attributes at all; a file system
// without them has none.
bool HasNoAttributes(int fd) {
#ifdef __linux__
  ssize_t names = ::flistxattr(fd, nullptr, 0);
  return names == 0 || (names < 0 && errno == ENOTSUP);
#else
  (void)fd;
  return false;  // not looked at: the file is emptied instead
#endif
}

}  // namespace

OsOpened OsOpen(const char* path, OsOpenMode mode) {
  OsOpened opened;
  int fd;
  do {
    fd = ::open(path, FlagsOf(mode) | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) opened.status = OsOpenStatus::kExists;
    return opened;
  }
  struct stat info;
  // A directory opens read-only on POSIX; as a file it is no file.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return opened;
  }
  opened.status = OsOpenStatus::kOpened;
  opened.file = fd;
  opened.regular = S_ISREG(info.st_mode);
  return opened;
}

OsFile OsOpenStandardInput() {
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? kNoOsFile : fd;
}

bool OsClose(OsFile file) { return ::close(static_cast<int>(file)) == 0; }

int64_t OsRead(OsFile file, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(file), buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool OsWrite(OsFile file, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(file), at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OsWriteAt(OsFile file, int64_t offset, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(static_cast<int>(file), at, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void OsWriteBehind(OsFile file, int64_t offset, int64_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(static_cast<int>(file), offset, size,
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)offset;
  (void)size;
#endif
}

bool OsSeek(OsFile file, int64_t offset) {
  return offset >= 0 &&
         ::lseek(static_cast<int>(file), offset, SEEK_SET) == offset;
}

bool OsSeekEnd(OsFile file) {
  return ::lseek(static_cast<int>(file), 0, SEEK_END) >= 0;
}

int64_t OsLength(OsFile file) {
  struct stat info;
  if (::fstat(static_cast<int>(file), &info) != 0) return -1;
  return info.st_size;
}

bool OsEmpty(OsFile file) {
  int result;
  do {
    result = ::ftruncate(static_cast<int>(file), 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool OsCanStandIn(const char* path, OsFile file) {
  struct stat opened;
  struct stat named;
  int fd = static_cast<int>(file);
  if (::fstat(fd, &opened) != 0 || ::lstat(path, &named) != 0) return false;
  if (!S_ISREG(named.st_mode) || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino || opened.st_nlink != 1) {
    return false;
  }
  // The older file's blocks are freed only after the new file's first
  // writes: a file system without room for both is left to the emptying,
  // which frees them first. Room for twice the older file, so that a
  // report that grew still fits.
  struct statvfs room;
  if (::fstatvfs(fd, &room) != 0) return false;
  uint64_t available = static_cast<uint64_t>(room.f_bavail) * room.f_frsize;
  return available / 2 >= static_cast<uint64_t>(opened.st_size) &&
         HasNoAttributes(fd);
}

bool OsTakeOverPermissions(OsFile fresh, OsFile old) {
  struct stat made;
  struct stat older;
  if (::fstat(static_cast<int>(fresh), &made) != 0 ||
      ::fstat(static_cast<int>(old), &older) != 0 ||
      made.st_uid != older.st_uid || made.st_gid != older.st_gid) {
    return false;
  }
  return ::fchmod(static_cast<int>(fresh), older.st_mode & 07777) == 0;
}

bool OsSync(OsFile file) {
  if (::fsync(static_cast<int>(file)) == 0) return true;
  return errno == EINVAL || errno == EROFS;  // nothing to write to a disk
}

bool OsSyncFolder(const char* path) {
  int fd = ::open(path[0] == '\0' ? "." : path,
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

OsFile OsOpenFileSystem(const char* folder) {
  int fd = ::open(folder[0] == '\0' ? "." : folder,
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? kNoOsFile : fd;
}

// syncfs writes out the whole file system in one go (one journal commit
// where fsync for each file makes one each), and reports a write-back
// error of the file system since the descriptor was opened, whoever saw
// it first.
bool OsSyncFileSystem(OsFile folder) {
  return ::syncfs(static_cast<int>(folder)) == 0;
}

const bool kOsSyncsFileSystem = true;

bool OsCanSeek(OsFile file) {
  return ::lseek(static_cast<int>(file), 0, SEEK_CUR) >= 0;
}

OsSameness OsSameFile(const char* a, const char* b) {
  struct stat infoA;
  struct stat infoB;
  if (::stat(a, &infoA) != 0 || ::stat(b, &infoB) != 0) {
    return OsSameness::kUnknown;
  }
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino
             ? OsSameness::kSame
             : OsSameness::kDifferent;
}

bool OsExists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

bool OsDelete(const char* path) { return ::unlink(path) == 0; }

bool OsRename(const char* from, const char* to) {
  return ::rename(from, to) == 0;
}

uint32_t OsProcessNumber() { return static_cast<uint32_t>(::getpid()); }

int64_t OsMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

unsigned OsUsableProcessors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 0;
  return static_cast<unsigned>(CPU_COUNT(&usable));
}

// The line end of POSIX is "\n": the bytes go out as they are.
bool OsConsoleWrite(const char* data, size_t size) {
  return OsWrite(STDOUT_FILENO, data, size);
}

bool OsConsoleIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

namespace {

void (*SignalCleanUp)() = nullptr;

void EndOnSignal(int number) {
  if (SignalCleanUp != nullptr) SignalCleanUp();
  ::_exit(128 + number);
}

}  // namespace

void OsCatchSignals(void (*cleanUp)()) {
  SignalCleanUp = cleanUp;
  struct sigaction action = {};
  action.sa_handler = EndOnSignal;
  ::sigemptyset(&action.sa_mask);
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  // While one runs the others wait: the list is walked once.
  for (int number : kSignals) ::sigaddset(&action.sa_mask, number);
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

void OsEndProcess(int status) { ::_exit(status); }

bool OsErrorWrite(const char* data, size_t size) {
  return OsWrite(STDERR_FILENO, data, size);
}

int64_t OsCodePageToUtf8(int codePage, const char* bytes, size_t size,
                         char* out, size_t room) {
  // glibc and libiconv both know the DOS code pages as "CPnnn".
  char name[32];
  std::snprintf(name, sizeof name, "CP%d", codePage);
  iconv_t converter = ::iconv_open("UTF-8", name);
  if (converter == reinterpret_cast<iconv_t>(-1)) return -1;
  // iconv takes its input as not const on some systems.
  std::vector<char> in(bytes, bytes + size);
  char* inAt = in.data();
  size_t inLeft = in.size();
  char* outAt = out;
  size_t outLeft = room;
  size_t converted = ::iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
  ::iconv_close(converter);
  if (converted == static_cast<size_t>(-1) || inLeft != 0) return -1;
  return outAt - out;
}

const char kOsConsoleLineEnd[] = "\n";

int OsRunProgram(const std::vector<std::string>& args, std::string* output) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child;
  int started = ::posix_spawn(&child, args[0].c_str(), &actions, nullptr,
                              argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  char buffer[64 * 1024];
  for (int64_t n; (n = OsRead(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    output->append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeEnds[0]);
  if (started != 0) return -1;
  int status;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
