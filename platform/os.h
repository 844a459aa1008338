// The calls of the operating system under the platform's portable code. One
// file for each OS implements them (os_posix.cc, os_win32.cc); CMake builds
// the one of the target. Only platform/ includes this header.
#ifndef KORVATH_PLATFORM_OS_H_
#define KORVATH_PLATFORM_OS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An open file of the OS: a descriptor, or a handle kept as a number.
using OsFile = intptr_t;
constexpr OsFile kNoOsFile = -1;

// How a file is opened. Every mode refuses a directory.
enum class OsOpenMode {
  kCreate,      // created or emptied, for writing
  kCreateKeep,  // created, or opened for writing with its bytes kept, to be
                // emptied by OsEmpty
  kCreateNew,   // created for writing; fails on any existing entry of the
                // name, and never follows a link
  kAppend,      // an existing file, written at its end; refuses a link
  kUpdate,      // an existing file, read and written from its start, not
                // emptied; refuses a link
  kRead,        // for reading
  kReadShared,  // for reading, while other processes may read, write and
                // delete it
};

enum class OsOpenStatus {
  kOpened,
  kExists,  // kCreateNew found an entry of that name
  kFailed,
};

struct OsOpened {
  OsOpenStatus status = OsOpenStatus::kFailed;
  OsFile file = kNoOsFile;
  bool regular = false;  // a regular file, not a device or a pipe
};

// Opens path; file is kNoOsFile unless status is kOpened.
OsOpened OsOpen(const char* path, OsOpenMode mode);
// Standard input for reading, as a file of its own whose close leaves
// standard input open; kNoOsFile on failure.
OsFile OsOpenStandardInput();
// Closes the file. False when the close reported an error.
bool OsClose(OsFile file);

// Reads up to size bytes at the current position: the number read, 0 at
// the end of the file, -1 on an error.
int64_t OsRead(OsFile file, void* buffer, size_t size);
// Writes all the bytes at the current position. False on an error.
bool OsWrite(OsFile file, const void* data, size_t size);
// Writes all the bytes at offset from the start of the file; the position
// of OsWrite stays where it was. False on an error.
bool OsWriteAt(OsFile file, int64_t offset, const void* data, size_t size);
// Starts the writing out to the disk of size bytes at offset, without
// waiting for it. Advice only: it may do nothing.
void OsWriteBehind(OsFile file, int64_t offset, int64_t size);
// Moves to offset bytes from the start. False on failure.
bool OsSeek(OsFile file, int64_t offset);
// Moves to the end of the file. False on failure.
bool OsSeekEnd(OsFile file);
// The length of the file in bytes, or -1.
int64_t OsLength(OsFile file);
// Cuts the file to no bytes. False on failure.
bool OsEmpty(OsFile file);

// Whether a new file put in place of the open regular file at path would
// differ from it in nothing but its bytes and its identity: path names the
// file itself (not a link to it), the file has no other name and no
// extended attributes (an access list is one); and whether its file system
// has room for the new file beside it. False where the system can't rename
// over an open file, or can't tell.
bool OsCanStandIn(const char* path, OsFile file);
// Gives the new file fresh the permissions of old; false, with fresh's own
// kept or not, when that fails or their owners or groups differ.
bool OsTakeOverPermissions(OsFile fresh, OsFile old);

// Has the system write the file's data to the disk. True also for a file
// that has no disk (a pipe, a device). False on an error.
bool OsSync(OsFile file);
// The same for a folder's entries; the empty path is the current folder.
bool OsSyncFolder(const char* path);
// Opens the folder (the empty path: the current folder) for
// OsSyncFileSystem; kNoOsFile on failure, and on a system that has no such
// call for an unprivileged process (kOsSyncsFileSystem).
OsFile OsOpenFileSystem(const char* folder);
// Has the system write the data and entries of every file on the file
// system of the folder to the disk, in one call. False on an error, and
// on a write-back error of the file system since the folder was opened.
bool OsSyncFileSystem(OsFile folder);
extern const bool kOsSyncsFileSystem;
// Whether the file can be set back to its start (a file, not a pipe).
bool OsCanSeek(OsFile file);

enum class OsSameness {
  kSame,
  kDifferent,
  kUnknown,  // one of the two does not exist
};
// Whether two paths name the same file (device and inode, or the OS's own
// identity of a file).
OsSameness OsSameFile(const char* a, const char* b);

// Whether a directory entry of that name exists (a link is not followed).
bool OsExists(const char* path);
// Deletes a file. False on failure. Async-signal-safe.
bool OsDelete(const char* path);
// Renames from over to, replacing an existing to. False on failure, with
// both files as they were.
bool OsRename(const char* from, const char* to);

// A number that differs between processes running at once, for temporary
// names.
uint32_t OsProcessNumber();
// Monotonic milliseconds.
int64_t OsMilliseconds();
// The processors this process may run on, or 0 when the OS doesn't say.
unsigned OsUsableProcessors();

// Writes the bytes to standard output; each "\n" becomes the platform's
// line end. False on an error.
bool OsConsoleWrite(const char* data, size_t size);
// Whether standard output is a terminal.
bool OsConsoleIsTerminal();
// Writes the bytes to standard error, as OsConsoleWrite does.
bool OsErrorWrite(const char* data, size_t size);

// Converts size bytes of the DOS code page codePage into UTF-8 at out,
// which has room bytes: the number of bytes written, or -1 when the system
// knows no such code page, a byte has no character in it or out is too
// small.
int64_t OsCodePageToUtf8(int codePage, const char* bytes, size_t size,
                         char* out, size_t room);
// The line end that OsConsoleWrite writes for "\n".
extern const char kOsConsoleLineEnd[];

// Runs the program at the path args[0] with the arguments after it, as
// the program gets them, and waits for its end; its standard output is
// appended to *output, its standard error is ours. The exit status, or -1
// when it could not be started or was ended by a signal.
int OsRunProgram(const std::vector<std::string>& args, std::string* output);

// Makes SIGINT, SIGTERM and SIGHUP (the console's break and close events
// where they are the OS's) call cleanUp, which must be async-signal-safe,
// and end the process with status 128 + the signal's number.
void OsCatchSignals(void (*cleanUp)());
// Ends the process at once with the status, without running destructors.
[[noreturn]] void OsEndProcess(int status);

#endif  // KORVATH_PLATFORM_OS_H_
