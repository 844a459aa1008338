// The platform's streams: opening and closing, and DOS text written through
// a buffer of our own, so that the line-end translation is the same on
// every OS.
#include "platform/text_file.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/temp_files.h"

namespace {

// A report that is written anew is handed to the disk in steps of this
// many bytes (see WriteAt).
constexpr int64_t kWriteBehindStep = 4 << 20;
// A report written anew that reaches this size gets a writer thread of its
// own (report_writer.cc).
constexpr int64_t kReportWriterFrom = 4 << 20;
// An older file of this size or more that a report replaces is emptied on a
// thread of its own (see StartEmptying).
constexpr int64_t kEmptyBehindFrom = 4 << 20;

// Starts the writing out of the bytes flushed so far, once there are enough
// of them, without waiting for it. A file system that is told nothing keeps
// a report that replaces an old one in memory until its close and then
// writes it all there (ext4 does so for a file emptied on opening): the
// close of a files list of hundreds of megabytes would take a noticeable
// time.
void StartWriteBehind(PlatFile* file) {
  if (!file->writeBehind ||
      file->position - file->behindFrom < kWriteBehindStep) {
    return;
  }
  OsWriteBehind(file->os, file->behindFrom,
                file->position - file->behindFrom);
  file->behindFrom = file->position;
}

bool Flush(PlatFile* file) {
  if (file->kind != FileKind::kTextWrite || file->end == 0) return true;
  if (file->failed) {
    file->end = 0;  // after a failure nothing more is written
    return false;
  }
  if (file->writer != nullptr) {
    HandOverBuffer(file);
    return !file->failed;
  }
  if (!WriteAt(file, file->buffer.data(), file->end)) file->failed = true;
  file->end = 0;
  if (file->fromStart && !file->writerRefused &&
      file->position >= kReportWriterFrom) {
    StartReportWriter(file);
  }
  return !file->failed;
}

// Empties the older file that a created report replaces. The system can
// take a tenth of a second to empty a file of 200 MB (the release of its
// blocks and of the cached pages), and a run creates its reports one after
// another before the pass: a large one is emptied on a thread, so that the
// reports are emptied side by side and beside the start of the pass, each
// before its stream's first write. False when a file that must be emptied
// at once could not be.
bool StartEmptying(PlatFile* file) {
  int64_t length = OsLength(file->os);
  if (length == 0) return true;
  // A new file's pages are written out by the system on its own time; the
  // steps of write-behind are for a file emptied on opening, whose pages
  // ext4 would otherwise write all at its close.
  file->writeBehind = true;
  if (length >= kEmptyBehindFrom &&
      PlatStartThread(&file->emptier,
                      [file] { file->emptied = OsEmpty(file->os); })) {
    return true;
  }
  return OsEmpty(file->os);
}

// A large older file that a report replaces is let go rather than emptied
// wherever nothing but its bytes and its identity would tell the new file
// from it (OsCanStandIn): a new file, made under a temporary name in the
// same folder, takes its permissions and is renamed over it, and the older
// file, no longer named, is closed on a thread, where the system frees its
// blocks. Emptied instead, it would hold the stream's first write until the
// system has freed them (a tenth of a second for 200 MB), and the pass
// with it once the stream's buffers are full. False, with the file as it
// was, where it is to be emptied.
bool StandIn(PlatFile* file, const char* path) {
  if (OsLength(file->os) < kEmptyBehindFrom ||
      !OsCanStandIn(path, file->os)) {
    return false;
  }
  std::string name;
  PlatFile* fresh =
      PlatCreateTempText((PlatFolderOf(path) + "_ta").c_str(), &name);
  if (fresh == nullptr) return false;
  bool taken = OsTakeOverPermissions(fresh->os, file->os);
  PlatForgetTempName(name.c_str());
  if (!taken || !OsRename(name.c_str(), path)) {
    OsDelete(name.c_str());
    PlatClose(fresh);
    return false;
  }
  std::swap(file->os, fresh->os);
  OsFile older = fresh->os;
  fresh->os = kNoOsFile;
  delete fresh;
  // A close that fails changes nothing: the older file has no name left.
  if (!PlatStartThread(&file->letGo, [older] { OsClose(older); })) {
    OsClose(older);
  }
  return true;
}

void Append(PlatFile* file, const char* data, size_t size) {
  if (file->end + size > kWriteBufferSize) Flush(file);
  if (size >= kWriteBufferSize) {
    StopReportWriter(file);
    if (!file->failed && !WriteAt(file, data, size)) file->failed = true;
    return;
  }
  std::memcpy(file->buffer.data() + file->end, data, size);
  file->end += size;
}

}  // namespace

PlatFile* OpenStream(const char* path, OsOpenMode mode, FileKind kind,
                     OsOpened* opened) {
  OsOpened own;
  if (opened == nullptr) opened = &own;
  if (InjectedFailure()) {
    *opened = OsOpened();
    return nullptr;
  }
  *opened = OsOpen(path, mode);
  if (opened->status != OsOpenStatus::kOpened) return nullptr;
  PlatFile* file = new (std::nothrow) PlatFile;
  // A text file that is read gets its buffer at its first read: the log
  // pass reads the log in blocks of its own.
  if (file == nullptr ||
      (kind == FileKind::kTextWrite &&
       !AllocateBuffer(&file->buffer, kWriteBufferSize))) {
    // Opened and closed again: status stays kOpened, so that a caller can
    // delete a file the open made.
    delete file;
    OsClose(opened->file);
    opened->file = kNoOsFile;
    return nullptr;
  }
  file->os = opened->file;
  file->kind = kind;
  return file;
}

bool AllocateBuffer(StreamBuffer* buffer, size_t size) {
  return !InjectedFailure() && buffer->Allocate(size);
}

bool WaitEmptied(PlatFile* file) {
  if (file->emptier.joinable()) {
    file->emptier.join();
    if (!file->emptied) file->emptyFailed = true;
  }
  if (file->emptyFailed) file->failed = true;
  return !file->emptyFailed;
}

bool WriteAt(PlatFile* file, const char* data, size_t size) {
  // Nothing is written over the older bytes of a file that wasn't emptied.
  bool ok = WaitEmptied(file) && !InjectedFailure() &&
            OsWrite(file->os, data, size);
  file->position += static_cast<int64_t>(size);
  StartWriteBehind(file);
  return ok;
}

// A regular file is emptied once open (a device or a pipe has nothing to
// empty): a file that can't be emptied at once is not opened.
PlatFile* PlatCreateText(const char* path) {
  OsOpened opened;
  PlatFile* file =
      OpenStream(path, OsOpenMode::kCreateKeep, FileKind::kTextWrite, &opened);
  if (file == nullptr || !opened.regular) return file;
  file->fromStart = true;
  if (StandIn(file, path)) return file;
  if (!StartEmptying(file)) {
    PlatClose(file);
    return nullptr;
  }
  return file;
}

PlatFile* PlatCreateTextExclusive(const char* path) {
  return OpenStream(path, OsOpenMode::kCreateNew, FileKind::kTextWrite);
}

PlatFile* PlatAppendText(const char* path) {
  return OpenStream(path, OsOpenMode::kAppend, FileKind::kTextWrite);
}

PlatFile* PlatOpenTextUpdate(const char* path) {
  return OpenStream(path, OsOpenMode::kUpdate, FileKind::kTextWrite);
}

PlatFile* PlatOpenTextRead(const char* path) {
  return OpenStream(path, OsOpenMode::kRead, FileKind::kTextRead);
}

PlatFile* PlatOpenShared(const char* path) {
  return OpenStream(path, OsOpenMode::kReadShared, FileKind::kTextRead);
}

PlatFile* PlatOpenRaw(const char* path) {
  return OpenStream(path, OsOpenMode::kRead, FileKind::kRaw);
}

PlatFile* PlatOpenStandardInput() {
  if (InjectedFailure()) return nullptr;
  OsFile os = OsOpenStandardInput();
  if (os == kNoOsFile) return nullptr;
  PlatFile* file = new PlatFile;
  file->os = os;
  file->kind = FileKind::kRaw;
  return file;
}

bool PlatClose(PlatFile* file) {
  if (file == nullptr) return true;
  Flush(file);
  StopReportWriter(file);
  WaitEmptied(file);
  if (file->letGo.joinable()) file->letGo.join();
  bool ok = !file->failed;
  if (InjectedFailure()) ok = false;  // the file is closed all the same
  if (!OsClose(file->os)) ok = false;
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
  return PlatRoom(file, size + 2);
}

void PlatEndLineInRoom(PlatFile* file, size_t size) {
  char* at = file->buffer.data() + file->end + size;
  at[0] = '\r';
  at[1] = '\n';
  file->end += size + 2;
}

char* PlatRoom(PlatFile* file, size_t size) {
  if (size > kWriteBufferSize) return nullptr;
  if (file->end + size > kWriteBufferSize) Flush(file);
  return file->buffer.data() + file->end;
}

void PlatEndRoom(PlatFile* file, size_t used) { file->end += used; }

void PlatWriteRaw(PlatFile* file, const void* data, size_t size) {
  Append(file, static_cast<const char*>(data), size);
}

bool PlatRewind(PlatFile* file) {
  Flush(file);
  StopReportWriter(file);
  WaitEmptied(file);
  if (file->failed) return false;
  // A failed seek fails the stream: what follows would land elsewhere.
  if (InjectedFailure() || !OsSeek(file->os, 0)) {
    file->failed = true;
    return false;
  }
  file->position = 0;
  file->behindFrom = 0;
  return true;
}

bool PlatSeekEnd(PlatFile* file) {
  Flush(file);
  StopReportWriter(file);
  WaitEmptied(file);
  // Only a file written from its start is written behind.
  file->fromStart = false;
  file->writeBehind = false;
  if (file->failed) return false;
  if (InjectedFailure() || !OsSeekEnd(file->os)) file->failed = true;
  return !file->failed;
}

bool PlatWriteTextAt(PlatFile* file, int64_t offset, std::string_view text) {
  Flush(file);
  StopReportWriter(file);
  WaitEmptied(file);
  if (file->failed) return false;
  std::string translated;
  translated.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') translated += '\r';
    translated += c;
  }
  if (InjectedFailure() || !OsWriteAt(file->os, offset, translated.data(),
                                         translated.size())) {
    file->failed = true;
  }
  return !file->failed;
}

bool PlatSync(PlatFile* file) {
  Flush(file);
  StopReportWriter(file);
  WaitEmptied(file);
  if (file->failed) return false;
  if (InjectedFailure() || !OsSync(file->os)) file->failed = true;
  return !file->failed;
}

bool PlatCanRewind(PlatFile* file) { return OsCanSeek(file->os); }
