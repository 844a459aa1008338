// File services of the tool: DOS text streams, the shared open of the log,
// an untranslated read-only open, temporary names, exists/delete/rename,
// the console and threads. Every operation is Plat…; the portable files of
// platform/ implement them over the OS calls of os.h, the only code that
// touches the OS.
#ifndef KORVATH_PLATFORM_PLATFORM_H_
#define KORVATH_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// An open file. Text streams write every "\n" as CR LF; raw files are read
// byte for byte. Opaque to callers.
struct PlatFile;

// --- Opening. Each returns null on failure and leaves no file open. ---

// Creates (or empties) a DOS text file for writing.
PlatFile* PlatCreateText(const char* path);
// Creates a new DOS text file for writing; fails when any file, directory or
// link of that name exists (never follows a link).
PlatFile* PlatCreateTextExclusive(const char* path);
// Opens an existing DOS text file for appending at its end.
PlatFile* PlatAppendText(const char* path);
// Opens an existing DOS text file for reading and writing, at its start,
// without truncating it.
PlatFile* PlatOpenTextUpdate(const char* path);
// Opens a DOS text file for reading (see PlatReadLinePiece).
PlatFile* PlatOpenTextRead(const char* path);
// Opens the log for reading as text in the shared mode that denies other
// processes neither reading nor writing.
PlatFile* PlatOpenShared(const char* path);
// Opens a file read-only, untranslated, for PlatRead/PlatSeek/PlatLength.
PlatFile* PlatOpenRaw(const char* path);
// Standard input as a raw file for PlatRead; its close leaves standard
// input itself open.
PlatFile* PlatOpenStandardInput();

// Flushes and closes; null is allowed. False when a write or the close failed.
bool PlatClose(PlatFile* file);

// --- Writing a text stream. Errors are remembered, not reported. ---

// Writes the bytes, each "\n" as CR LF.
void PlatWrite(PlatFile* file, std::string_view text);
// Writes a line: text ends in "\n" and holds no other, so only its end is
// translated. A text of any other form is written as PlatWrite would.
void PlatWriteLine(PlatFile* file, std::string_view text);
// Room in the stream's buffer for the text of a line of at most size bytes
// (flushed first when it has less), or null when size is more than the
// buffer holds. The caller writes the text there, without any "\n", and
// ends the line with PlatEndLineInRoom, which adds CR LF.
char* PlatLineRoom(PlatFile* file, size_t size);
void PlatEndLineInRoom(PlatFile* file, size_t size);
// Room in the stream's buffer for at most size bytes written as they are,
// line ends included (flushed first when it has less), or null when size is
// more than the buffer holds. The caller writes there and ends with
// PlatEndRoom of the number of bytes written. For a run of lines formatted
// at once.
char* PlatRoom(PlatFile* file, size_t size);
void PlatEndRoom(PlatFile* file, size_t used);
// Writes the bytes as they are, without line-end translation.
void PlatWriteRaw(PlatFile* file, const void* data, size_t size);
// Flushes and sets the stream back to its start, so that the next write
// overwrites the first bytes in place. False on failure.
bool PlatRewind(PlatFile* file);
// Flushes and moves to the end of the file. False on failure.
bool PlatSeekEnd(PlatFile* file);
// Flushes, then writes the text, each "\n" as CR LF, over the bytes at
// offset from the start of the file; the next write goes where it would
// have gone. False on failure, which fails the stream. The stream must not
// have been opened for appending, where some systems put such a write at
// the end.
bool PlatWriteTextAt(PlatFile* file, int64_t offset, std::string_view text);

// --- Reading a text stream in line pieces. ---

// The longest piece one read gives: longer lines come in pieces of at most
// this many characters, the line end counted.
constexpr size_t kLinePieceMax = 4080;

// Gives the next piece of a line: CR LF is turned into one "\n", a lone CR is
// kept, a Ctrl-Z byte ends the data. The piece holds at most kLinePieceMax
// characters and ends with "\n" unless the line was longer than a piece or
// the data ended without a line end. The view stays valid until the next call
// on the same file. False at the end of the data or on a read error.
bool PlatReadLinePiece(PlatFile* file, std::string_view* piece);
// The same, and *text is the piece cut at its first NUL byte (the whole
// piece when it holds none), as a C string would end. The reader keeps the
// place of the next NUL of its buffer, so no piece is searched for one.
bool PlatReadLineText(PlatFile* file, std::string_view* piece,
                      std::string_view* text);

// The next piece of DOS text at start, under the rules of PlatReadLinePiece:
// available is every byte that follows when the data ends there, else at
// least kLinePieceMax + 1 of them. A CR LF at its end becomes "\n" in
// place. size is the piece's, consumed the bytes it takes (one more after a
// CR LF). Every position after a "\n" starts a piece.
struct PlatPiece {
  size_t size;
  size_t consumed;
};
PlatPiece PlatCutLinePiece(char* start, size_t available);

// --- Raw reading. ---

// Reads up to size bytes at the current position; gives the number read.
size_t PlatRead(PlatFile* file, void* buffer, size_t size);
// Moves to offset bytes from the start. False on failure, which counts as
// a read error (PlatReadFailed).
bool PlatSeek(PlatFile* file, int64_t offset);
// Gives the length of the file in bytes, or -1 (a read error).
int64_t PlatLength(PlatFile* file);

// --- Names. ---

// Creates a new DOS text file for writing whose name is prefix followed by a
// few characters that the platform picks, exclusively, so that no existing
// file or link is hit. A prefix without a directory part names a file in the
// current directory. Gives the stream and sets *name, or null (and *name
// empty) on failure.
PlatFile* PlatCreateTempText(const char* prefix, std::string* name);
// Whether a directory entry of that name exists.
bool PlatExists(const char* path);
// Deletes a file. False on failure.
bool PlatDelete(const char* path);
// Renames from over to, replacing an existing to atomically where the OS
// does that. False on failure, with both files as they were.
bool PlatRename(const char* from, const char* to);

// --- Console (standard output). ---

// The console buffer, visible so that the append of PlatConsoleWrite is
// inline. room is 0 while the output is captured, so every text takes the
// slow path then.
struct PlatConsoleBuffer {
  char* data;
  size_t used;
  size_t room;  // bytes free after used
  // Output a caller holds back, written before any other text (see
  // PlatConsoleHoldBack); null when there is none.
  void (*heldBack)(void* context);
  void* heldBackContext;
};
extern PlatConsoleBuffer PlatConsole;
// Flushes the buffer or appends to the capture, then takes text.
void PlatConsoleWriteSlow(std::string_view text);

// Lets a caller hold output back: the log pass writes its line counts a
// block of lines at a time, yet a message written meanwhile must follow the
// counts of the lines before it. Before each console text write(context) is
// called, and writes what is held back so far; null ends it.
void PlatConsoleHoldBack(void (*write)(void* context), void* context);
// Calls the write of PlatConsoleHoldBack now, if there is one. Its own
// console texts don't call it again.
void PlatConsoleReleaseHeldBack();

// Writes to standard output, buffered. Texts use "\n"; the console writes the
// platform's own line end.
inline void PlatConsoleWrite(std::string_view text) {
  if (PlatConsole.heldBack != nullptr) PlatConsoleReleaseHeldBack();
  if (text.size() <= PlatConsole.room) {
    std::memcpy(PlatConsole.data + PlatConsole.used, text.data(),
                text.size());
    PlatConsole.used += text.size();
    PlatConsole.room -= text.size();
    return;
  }
  PlatConsoleWriteSlow(text);
}
// Room for size bytes at the end of the console buffer, flushed first when
// it has less: sets *room and gives true; false while the output is captured
// or when size is more than the buffer holds. The caller writes at most size
// bytes there and commits the bytes it wrote.
bool PlatConsoleReserveSlow(size_t size, char** room);
inline bool PlatConsoleReserve(size_t size, char** room) {
  if (size <= PlatConsole.room) {
    *room = PlatConsole.data + PlatConsole.used;
    return true;
  }
  return PlatConsoleReserveSlow(size, room);
}
inline void PlatConsoleCommit(size_t size) {
  PlatConsole.used += size;
  PlatConsole.room -= size;
}
// printf-style output to the console; output beyond 4096 bytes is cut.
void PlatConsolePrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// Flushes the console buffer.
void PlatConsoleFlush();
// Whether standard output is a terminal.
bool PlatConsoleIsTerminal();
// The line end the console writes for each "\n" of its texts: "\n", or
// "\r\n" on systems whose line end that is.
std::string_view PlatConsoleLineEnd();
// Monotonic milliseconds, for throttling progress on a terminal.
int64_t PlatMilliseconds();
// Tests: while capture is not null, console output is appended to it instead
// of going to standard output.
void PlatConsoleCapture(std::string* capture);

// Quiet console: every PlatConsoleWrite, Reserve and Printf text is dropped,
// and PlatConsoleMessage goes to standard error. Off: as before.
void PlatConsoleSetQuiet(bool quiet);
// A message of the tool ("Can't open ..."): on the console like any text,
// or on standard error while the console is quiet.
void PlatConsoleMessage(std::string_view text);
// Writes to standard error, unbuffered, after flushing the console so that
// the two keep their order on a terminal.
void PlatErrorWrite(std::string_view text);
// Tests: while capture is not null, standard-error output is appended to it.
void PlatErrorCapture(std::string* capture);

// --- Text conversion. ---

// Converts bytes of the DOS code page codePage (437, 850, 866 ...) into
// UTF-8, appended to *utf8, through the system's converter. False, with
// *utf8 as it was, when the system knows no such code page or a byte has
// no character in it.
bool PlatCodePageToUtf8(int codePage, std::string_view bytes,
                        std::string* utf8);

// --- Threads. ---

// The processors this process may run on (its affinity, as taskset or a
// container sets it, not the machine's count); at least 1.
unsigned PlatUsableProcessors();

// Starts *thread running body; false, with no thread started, when the
// system has none to give. Every caller then does the work without it.
bool PlatStartThread(std::thread* thread, std::function<void()> body);

// --- Checks for a run that loses nothing. ---

// Whether a read of the file failed (as against its data ending).
bool PlatReadFailed(const PlatFile* file);
// Flushes the stream and has the system write it to the disk. False when
// a write failed or the disk didn't take it.
bool PlatSync(PlatFile* file);
// Has the system write a folder's entries to the disk (after a rename into
// it); the empty path is the current folder. False on failure.
bool PlatSyncFolder(const std::string& folder);
// Whether PlatSyncFileSystem works on this system. Where it does not, each
// file that must reach the disk is synced on its own (PlatSync).
bool PlatSyncsFileSystem();
// Opens the folder (the empty path: the current folder) for
// PlatSyncFileSystem; PlatClose closes it. Null on failure, and where
// PlatSyncsFileSystem is false.
PlatFile* PlatOpenFileSystem(const std::string& folder);
// Has the system write every file of the file system of the folder to the
// disk, in one call: cheaper than PlatSync for each of many files. A
// write-back error of the file system since the folder was opened fails
// it, so the folder is opened before the files are written. False on
// failure.
bool PlatSyncFileSystem(PlatFile* folder);
// Whether the stream can be set back to its start (a file, not a pipe).
bool PlatCanRewind(PlatFile* file);
// Whether two paths name the same file: the same device and inode when
// both exist, else the same text.
bool PlatSameFile(const char* a, const char* b);
// Appends the bytes of the file at path to out, untranslated. False when
// the file can't be opened or read whole or the write failed.
bool PlatCopyInto(PlatFile* out, const char* path);
// The folder part of a path, its last separator included; empty for a
// name in the current folder.
std::string PlatFolderOf(const std::string& path);
// Whether the console's last text ended its line (or nothing was written).
bool PlatConsoleAtLineStart();

// --- Other programs (for the tests of the built tool). ---

// Runs the program at the path args[0] with the arguments after it, each
// received as it is here, and waits for its end; its standard output is
// appended to *output, its standard error is this process's. Gives the
// exit status, or -1 when it could not be started or did not exit.
int PlatRunProgram(const std::vector<std::string>& args, std::string* output);

// --- Test switches. ---

// Makes the nth following platform operation fail, counting from 1; 0
// turns it off. Every open, read, write, flush to the disk, seek, length,
// close, rename, delete, temporary name, thread start and big-buffer
// allocation counts, from any thread.
void PlatFailNthOperation(int n);
// The operations that can fail counted since the last PlatFailNthOperation.
int PlatOperationCount();
// Lets the next `starts` thread starts succeed and every later one fail; -1
// turns it off.
void PlatFailThreadStartsAfter(int starts);
// The thread starts that PlatFailThreadStartsAfter refused since it was set.
int PlatRefusedThreadStarts();
// Makes PlatUsableProcessors say `processors`, so that a test takes the
// ways of a machine of that many on any machine; 0 turns it off.
void PlatSetUsableProcessors(unsigned processors);

#endif  // KORVATH_PLATFORM_PLATFORM_H_
