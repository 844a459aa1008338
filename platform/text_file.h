// The open file of the platform's streams, shared by the portable files of
// platform/ (text_file.cc, text_read.cc, report_writer.cc). Only platform/
// includes this header.
#ifndef KORVATH_PLATFORM_TEXT_FILE_H_
#define KORVATH_PLATFORM_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>

#include "platform/os.h"
#include "platform/platform.h"

constexpr size_t kWriteBufferSize = 64 * 1024;
constexpr size_t kNoNul = static_cast<size_t>(-1);

enum class FileKind { kTextWrite, kTextRead, kRaw };

struct ReportWriter;

// A stream's buffer, its bytes left unset when it is made: a stream writes
// its buffer before it reads it, and clearing 64 KB for every open of a
// personal file costs more than the open.
class StreamBuffer {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  bool empty() const { return bytes_ == nullptr; }
  // False, with the buffer as it was, when there is no memory for it.
  bool Allocate(size_t size) {
    char* bytes = new (std::nothrow) char[size];
    if (bytes == nullptr) return false;
    bytes_.reset(bytes);
    return true;
  }

 private:
  std::unique_ptr<char[]> bytes_;
};

// A big buffer of the streams (a write buffer, the read buffer): false when
// there is no memory for it (or the test switch says so), with the buffer
// as it was.
bool AllocateBuffer(StreamBuffer* buffer, size_t size);

struct PlatFile {
  OsFile os = kNoOsFile;
  FileKind kind = FileKind::kRaw;
  // A write, flush or seek failed: reported by PlatClose, and the stream
  // writes nothing more, so that a later write can't land after a gap.
  bool failed = false;
  bool readFailed = false;         // read: a read failed (not the end)
  StreamBuffer buffer;             // pending output, or read-ahead
  size_t begin = 0;                // read: first unread byte in buffer
  size_t end = 0;                  // end of valid (read) or pending (write)
                                   // bytes in buffer
  size_t nulAt = kNoNul;           // read: first NUL in begin..end, if any
  bool dataEnded = false;          // read: end of file, error or Ctrl-Z seen
  // write: a regular file written from its start, which gets a writer
  // thread once it is large (see Flush)...
  bool fromStart = false;
  // ...and whose written bytes are handed to the disk as they come (see
  // WriteAt).
  bool writeBehind = false;
  int64_t position = 0;            // write: offset of the next flushed byte
  int64_t behindFrom = 0;          // write: first byte not yet handed over
  // write: the thread that writes the buffers, once the file is large;
  // position and behindFrom are then its own while it runs.
  std::unique_ptr<ReportWriter> writer;
  // write: the writer could not be started (no thread or no memory), so the
  // stream writes itself to its close without trying again.
  bool writerRefused = false;
  // write: the thread that empties the older file the stream replaces,
  // joined before the stream's first write, seek or close (WaitEmptied);
  // emptied is its answer, emptyFailed set once it said no.
  std::thread emptier;
  bool emptied = false;
  bool emptyFailed = false;
  // write: the thread that closes the older file the stream was put in
  // place of (text_file.cc, StandIn), joined at the stream's close.
  std::thread letGo;
  // Where the writer is whole (report_writer.cc).
  PlatFile();
  ~PlatFile();
};

// Opens a stream of that kind (text_file.cc); null on failure, which
// *opened, when given, tells apart (kOpened: the file was opened, and made
// by a create, but closed again for want of memory). Counts as an operation of
// PlatFailNthOperation, and its buffer's allocation as another.
PlatFile* OpenStream(const char* path, OsOpenMode mode, FileKind kind,
                     OsOpened* opened = nullptr);
// Writes bytes at the file's position and starts their writing out
// (text_file.cc). False on an error. Counts as an operation.
bool WriteAt(PlatFile* file, const char* data, size_t size);
// Waits until the older bytes of a created file are gone; false, with the
// stream failed, when the file could not be emptied (text_file.cc).
bool WaitEmptied(PlatFile* file);

// The report writer (report_writer.cc): a thread that writes the buffers of
// a large report. Start leaves file->writer null when no thread or memory
// is there; the stream then goes on writing itself, and sets
// file->writerRefused, so that it is not tried again: each try allocates
// and clears the buffers.
void StartReportWriter(PlatFile* file);
// Hands the stream's buffer to the writer, taking a free one in its place.
void HandOverBuffer(PlatFile* file);
// Lets the writer write every buffer and end; nothing when there is none.
void StopReportWriter(PlatFile* file);

// True when the test switch of PlatFailNthOperation says that this
// operation fails (fail_switch.cc); every operation of the platform asks it
// once.
bool InjectedFailure();

#endif  // KORVATH_PLATFORM_TEXT_FILE_H_
