// The calls of the operating system on Windows: files through handles of
// the Win32 API, paths as wide texts, the clock and standard output.
#include "platform/os.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Paths this long or longer go through the \\?\ form, which lifts the
// old limit of MAX_PATH (260) characters; CreateFileW takes a little less
// for a name in a folder that is created, hence the margin.
constexpr size_t kShortPathMax = MAX_PATH - 12;
// ReadFile and WriteFile take a DWORD count: larger transfers go in steps.
constexpr size_t kTransferStep = 1u << 30;
// The console's line ends are translated through a buffer of this size.
constexpr size_t kConsoleStep = 16 * 1024;

HANDLE HandleOf(OsFile file) { return reinterpret_cast<HANDLE>(file); }

// A path as Windows takes it: the bytes of the ANSI code page, in which the
// command line came, as a wide text. A long path is made whole and given
// the \\?\ form (\\?\UNC\ for a network path), which takes backslashes
// only and no "." or ".." parts: GetFullPathNameW makes it so.
std::wstring WidePath(const char* path) {
  std::wstring wide;
  int size = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (size <= 0) return wide;
  wide.resize(static_cast<size_t>(size));
  ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size) - 1);
  if (wide.size() < kShortPathMax || wide.rfind(L"\\\\?\\", 0) == 0) {
    return wide;
  }
  DWORD full = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full == 0) return wide;
  std::wstring whole(full, L'\0');
  full = ::GetFullPathNameW(wide.c_str(), full, whole.data(), nullptr);
  whole.resize(full);
  if (whole.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + whole.substr(2);
  return L"\\\\?\\" + whole;
}

struct Access {
  DWORD rights;
  DWORD share;
  DWORD disposition;
  DWORD flags;
  bool refuseLink;  // a link (reparse point) is opened as itself and refused
};

Access AccessOf(OsOpenMode mode) {
  constexpr DWORD kShareRead = FILE_SHARE_READ;
  // The temporary files (created new, appended to, updated) may be deleted
  // while open: the break handler deletes them while the run goes on.
  constexpr DWORD kShareTemp = FILE_SHARE_READ | FILE_SHARE_DELETE;
  constexpr DWORD kShareAll =
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  switch (mode) {
    case OsOpenMode::kCreate:
      return {GENERIC_WRITE, kShareRead, CREATE_ALWAYS, 0, false};
    case OsOpenMode::kCreateKeep:
      return {GENERIC_WRITE, kShareRead, OPEN_ALWAYS, 0, false};
    case OsOpenMode::kCreateNew:
      return {GENERIC_WRITE, kShareTemp, CREATE_NEW,
              FILE_FLAG_OPEN_REPARSE_POINT, true};
    case OsOpenMode::kAppend:
      // Without FILE_WRITE_DATA every write goes to the end, as O_APPEND.
      return {FILE_APPEND_DATA | SYNCHRONIZE, kShareTemp, OPEN_EXISTING,
              FILE_FLAG_OPEN_REPARSE_POINT, true};
    case OsOpenMode::kUpdate:
      return {GENERIC_READ | GENERIC_WRITE, kShareTemp, OPEN_EXISTING,
              FILE_FLAG_OPEN_REPARSE_POINT, true};
    case OsOpenMode::kRead:
      return {GENERIC_READ, kShareRead, OPEN_EXISTING, 0, false};
    case OsOpenMode::kReadShared:
      // The mailer may go on writing, renaming or deleting its log.
      return {GENERIC_READ, kShareAll, OPEN_EXISTING, 0, false};
  }
  return {GENERIC_READ, kShareRead, OPEN_EXISTING, 0, false};
}

bool IsLink(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

OsOpened OsOpen(const char* path, OsOpenMode mode) {
  OsOpened opened;
  Access access = AccessOf(mode);
  std::wstring wide = WidePath(path);
  if (wide.empty()) return opened;
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  HANDLE handle = ::CreateFileW(wide.c_str(), access.rights, access.share,
                                nullptr, access.disposition,
                                FILE_ATTRIBUTE_NORMAL | access.flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      opened.status = OsOpenStatus::kExists;
    }
    return opened;
  }
  if (access.refuseLink && IsLink(handle)) {
    ::CloseHandle(handle);
    return opened;
  }
  opened.status = OsOpenStatus::kOpened;
  opened.file = reinterpret_cast<OsFile>(handle);
  opened.regular = ::GetFileType(handle) == FILE_TYPE_DISK;
  return opened;
}

// A handle of its own for standard input, so that closing the log's stream
// leaves the process's standard handle as it was. Windows reads the handle
// untranslated: the text reader does the DOS translation itself.
OsFile OsOpenStandardInput() {
  HANDLE process = ::GetCurrentProcess();
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process,
                         &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return kNoOsFile;
  }
  return reinterpret_cast<OsFile>(copy);
}

bool OsClose(OsFile file) { return ::CloseHandle(HandleOf(file)) != 0; }

int64_t OsRead(OsFile file, void* buffer, size_t size) {
  DWORD step = static_cast<DWORD>(size < kTransferStep ? size : kTransferStep);
  DWORD got = 0;
  if (!::ReadFile(HandleOf(file), buffer, step, &got, nullptr)) {
    // A pipe whose writer has closed it has ended, as a file does.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got;
}

bool OsWrite(OsFile file, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    DWORD step =
        static_cast<DWORD>(size < kTransferStep ? size : kTransferStep);
    DWORD put = 0;
    if (!::WriteFile(HandleOf(file), at, step, &put, nullptr) || put == 0) {
      return false;
    }
    at += put;
    size -= put;
  }
  return true;
}

// A write at an offset moves the file pointer of a handle opened for
// synchronous access to its end: it is set back after it.
bool OsWriteAt(OsFile file, int64_t offset, const void* data, size_t size) {
  LARGE_INTEGER none;
  none.QuadPart = 0;
  LARGE_INTEGER was;
  if (offset < 0 ||
      !::SetFilePointerEx(HandleOf(file), none, &was, FILE_CURRENT)) {
    return false;
  }
  const char* at = static_cast<const char*>(data);
  bool ok = true;
  while (ok && size > 0) {
    DWORD step =
        static_cast<DWORD>(size < kTransferStep ? size : kTransferStep);
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD put = 0;
    ok = ::WriteFile(HandleOf(file), at, step, &put, &where) && put != 0;
    at += put;
    offset += put;
    size -= put;
  }
  return ::SetFilePointerEx(HandleOf(file), was, nullptr, FILE_BEGIN) && ok;
}

// The cache manager of Windows writes a file's pages out behind the writer
// by itself.
void OsWriteBehind(OsFile, int64_t, int64_t) {}

bool OsSeek(OsFile file, int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return offset >= 0 &&
         ::SetFilePointerEx(HandleOf(file), to, nullptr, FILE_BEGIN) != 0;
}

bool OsSeekEnd(OsFile file) {
  LARGE_INTEGER none;
  none.QuadPart = 0;
  return ::SetFilePointerEx(HandleOf(file), none, nullptr, FILE_END) != 0;
}

int64_t OsLength(OsFile file) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(HandleOf(file), &size)) return -1;
  return size.QuadPart;
}

bool OsEmpty(OsFile file) {
  LARGE_INTEGER start = {};
  return ::SetFilePointerEx(HandleOf(file), start, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(HandleOf(file));
}

// A file open here can't be renamed over without a share mode that the
// streams don't ask for: a report's older file is emptied instead.
bool OsCanStandIn(const char*, OsFile) { return false; }

bool OsTakeOverPermissions(OsFile, OsFile) { return false; }

bool OsSync(OsFile file) {
  if (::FlushFileBuffers(HandleOf(file))) return true;
  // A console, a pipe or a device has nothing to write to a disk.
  return ::GetFileType(HandleOf(file)) != FILE_TYPE_DISK;
}

// A folder opens as a file only with backup semantics; its entries are on
// the disk once FlushFileBuffers returns for it. A folder that can't be
// flushed so (FAT, a network share) is taken as written: the move into it
// was made with MOVEFILE_WRITE_THROUGH.
bool OsSyncFolder(const char* path) {
  std::wstring wide = WidePath(path[0] == '\0' ? "." : path);
  if (wide.empty()) return false;
  HANDLE folder = ::CreateFileW(
      wide.c_str(), GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    return ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  ::FlushFileBuffers(folder);
  ::CloseHandle(folder);
  return true;
}

// The one call that flushes a whole volume, FlushFileBuffers on its own
// handle (\\.\C:), needs administrator rights. Each file that must be on
// the disk is flushed on its own handle instead, while it is still open:
// FlushFileBuffers of the file. (FILE_FLAG_WRITE_THROUGH would make every
// write of the log pass wait for the disk, and wine does not honour it.)
OsFile OsOpenFileSystem(const char*) { return kNoOsFile; }

bool OsSyncFileSystem(OsFile) { return false; }

const bool kOsSyncsFileSystem = false;

bool OsCanSeek(OsFile file) {
  return ::GetFileType(HandleOf(file)) == FILE_TYPE_DISK;
}

namespace {

// The volume and file index of a path's file; false when it doesn't open
// or is no file on a disk (a device has no identity of its own).
bool IdentityOf(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  HANDLE handle = ::CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = ::GetFileType(handle) == FILE_TYPE_DISK &&
               ::GetFileInformationByHandle(handle, info) != 0;
  ::CloseHandle(handle);
  return known;
}

}  // namespace

OsSameness OsSameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION infoA;
  BY_HANDLE_FILE_INFORMATION infoB;
  if (!IdentityOf(a, &infoA) || !IdentityOf(b, &infoB)) {
    return OsSameness::kUnknown;
  }
  return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
                 infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
                 infoA.nFileIndexLow == infoB.nFileIndexLow
             ? OsSameness::kSame
             : OsSameness::kDifferent;
}

bool OsExists(const char* path) {
  std::wstring wide = WidePath(path);
  return !wide.empty() &&
         ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Without allocating: the break handler deletes the temporary files while
// the run's thread, stopped, may hold the heap's lock. The buffers are
// those of the longest path Windows takes.
bool OsDelete(const char* path) {
  constexpr int kWideMax = 32768;
  wchar_t wide[kWideMax];
  int size = ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kWideMax);
  if (size <= 0) return false;
  if (static_cast<size_t>(size) - 1 < kShortPathMax) {
    return ::DeleteFileW(wide) != 0;
  }
  wchar_t whole[kWideMax] = L"\\\\?\\";
  constexpr DWORD kPrefix = 4;
  DWORD full = ::GetFullPathNameW(wide, kWideMax - kPrefix, whole + kPrefix,
                                  nullptr);
  if (full == 0 || full >= kWideMax - kPrefix) return false;
  return ::DeleteFileW(whole) != 0;
}

// MoveFileExW replaces an existing file, which rename() of the C library
// does not do on Windows; the move is on the disk when it returns.
bool OsRename(const char* from, const char* to) {
  std::wstring wideFrom = WidePath(from);
  std::wstring wideTo = WidePath(to);
  return !wideFrom.empty() && !wideTo.empty() &&
         ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
             0;
}

uint32_t OsProcessNumber() { return ::GetCurrentProcessId(); }

int64_t OsMilliseconds() { return static_cast<int64_t>(::GetTickCount64()); }

// The processors of the process's affinity mask (those of its processor
// group, which is all of them on a machine of up to 64).
unsigned OsUsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
    return 0;
  }
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

namespace {

// Writes the bytes to a standard handle with each "\n" as CR LF, the line
// end of Windows, whether the handle is a console, a file or a pipe.
bool WriteTranslated(HANDLE out, const char* data, size_t size) {
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  OsFile file = reinterpret_cast<OsFile>(out);
  char step[kConsoleStep];
  size_t used = 0;
  for (size_t i = 0; i < size; ++i) {
    if (used + 2 > sizeof step) {
      if (!OsWrite(file, step, used)) return false;
      used = 0;
    }
    if (data[i] == '\n') step[used++] = '\r';
    step[used++] = data[i];
  }
  return OsWrite(file, step, used);
}

}  // namespace

bool OsConsoleWrite(const char* data, size_t size) {
  return WriteTranslated(::GetStdHandle(STD_OUTPUT_HANDLE), data, size);
}

bool OsErrorWrite(const char* data, size_t size) {
  return WriteTranslated(::GetStdHandle(STD_ERROR_HANDLE), data, size);
}

// MultiByteToWideChar knows the DOS code pages by their numbers; the wide
// text is then made UTF-8.
int64_t OsCodePageToUtf8(int codePage, const char* bytes, size_t size,
                         char* out, size_t room) {
  if (size == 0) return 0;
  if (codePage <= 0 || size > static_cast<size_t>(INT32_MAX) ||
      room > static_cast<size_t>(INT32_MAX)) {
    return -1;
  }
  UINT page = static_cast<UINT>(codePage);
  int inSize = static_cast<int>(size);
  int wideSize = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes,
                                       inSize, nullptr, 0);
  if (wideSize <= 0) return -1;
  std::wstring wide(static_cast<size_t>(wideSize), L'\0');
  ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, inSize,
                        wide.data(), wideSize);
  int written = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, out,
                                      static_cast<int>(room), nullptr,
                                      nullptr);
  return written > 0 ? written : -1;
}

const char kOsConsoleLineEnd[] = "\r\n";

namespace {

// One argument of a command line as the C library of the program splits it
// again: in quotes when it holds a blank or a quote or is empty, a quote
// as \", the backslashes before a quote or the closing quote doubled.
void AppendArgument(std::wstring* line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line->append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(backslashes * 2, L'\\');
  *line += L'"';
}

std::wstring WideText(const std::string& text) {
  std::wstring wide;
  int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(),
                                   static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return wide;
  wide.resize(static_cast<size_t>(size));
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
  return wide;
}

}  // namespace

int OsRunProgram(const std::vector<std::string>& args, std::string* output) {
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += L' ';
    AppendArgument(&line, WideText(arg));
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd;
  HANDLE writeEnd;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  std::wstring program = WideText(args[0]);
  BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr,
                                  nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
  ::CloseHandle(writeEnd);
  char buffer[64 * 1024];
  for (int64_t n;
       (n = OsRead(reinterpret_cast<OsFile>(readEnd), buffer, sizeof buffer)) >
       0;) {
    output->append(buffer, static_cast<size_t>(n));
  }
  ::CloseHandle(readEnd);
  if (!started) return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  bool exited = ::GetExitCodeProcess(process.hProcess, &status) != 0;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return exited ? static_cast<int>(status) : -1;
}

bool OsConsoleIsTerminal() {
  DWORD mode;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

namespace {

void (*BreakCleanUp)() = nullptr;
HANDLE RunThread = nullptr;  // the thread that called OsCatchSignals

// Runs on a thread of its own, which Windows starts for the event, while
// the others go on: the run's thread is stopped first, as a signal stops
// it on POSIX, so that it makes no temporary file behind the clean-up.
BOOL WINAPI EndOnBreak(DWORD event) {
  if (RunThread != nullptr) ::SuspendThread(RunThread);
  // The status a POSIX shell gives for the signal of the same meaning:
  // SIGINT for Ctrl-C, SIGHUP for the console's close, SIGTERM otherwise.
  int number = event == CTRL_C_EVENT       ? 2
               : event == CTRL_CLOSE_EVENT ? 1
                                           : 15;
  if (BreakCleanUp != nullptr) BreakCleanUp();
  OsEndProcess(128 + number);
}

}  // namespace

void OsCatchSignals(void (*cleanUp)()) {
  BreakCleanUp = cleanUp;
  if (RunThread == nullptr) {
    RunThread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                             ::GetCurrentThreadId());
  }
  ::SetConsoleCtrlHandler(EndOnBreak, TRUE);
}

void OsEndProcess(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);  // not reached
}
