// Reading the platform's streams: DOS text in line pieces (CR LF as "\n",
// the data ended by a Ctrl-Z), and raw reads.
#include "platform/text_file.h"

#include <cstring>

#include "platform/text_search.h"

namespace {

// Large blocks keep the log pass at the speed of the disk; the buffer must
// hold at least one piece and the byte after it.
constexpr size_t kReadBufferSize = 256 * 1024;
static_assert(kReadBufferSize > kLinePieceMax + 1);

// The first NUL in buffer[from, end), or kNoNul.
size_t FindNul(const PlatFile* file, size_t from) {
  size_t at = PlatFindNul(file->buffer.data(), from, file->end);
  return at == file->end ? kNoNul : at;
}

// Refills the read buffer so that at least kLinePieceMax + 1 bytes are
// available, unless the data ends first.
void Fill(PlatFile* file) {
  if (file->dataEnded) return;
  if (file->buffer.empty() &&
      !AllocateBuffer(&file->buffer, kReadBufferSize)) {
    file->readFailed = true;  // nothing can be read without it
    file->dataEnded = true;
    return;
  }
  char* data = file->buffer.data();
  if (file->begin > 0) {
    std::memmove(data, data + file->begin, file->end - file->begin);
    file->end -= file->begin;
    if (file->nulAt != kNoNul) file->nulAt -= file->begin;
    file->begin = 0;
  }
  while (!file->dataEnded && file->end <= kLinePieceMax) {
    int64_t n = InjectedFailure() ? -1
                                  : OsRead(file->os, data + file->end,
                                           kReadBufferSize - file->end);
    if (n <= 0) {
      if (n < 0) file->readFailed = true;
      file->dataEnded = true;
      break;
    }
    size_t got = static_cast<size_t>(n);
    size_t text = PlatTextBeforeCtrlZ(data + file->end, got);
    size_t added = file->end;
    file->end += text;
    if (text < got) file->dataEnded = true;
    if (file->nulAt == kNoNul) file->nulAt = FindNul(file, added);
  }
}

}  // namespace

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
    int64_t n =
        InjectedFailure() ? -1 : OsRead(file->os, out + done, size - done);
    if (n < 0) file->readFailed = true;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// A seek or length that fails is a read error of the file: what is read
// after it can't be trusted.
bool PlatSeek(PlatFile* file, int64_t offset) {
  if (!InjectedFailure() && OsSeek(file->os, offset)) return true;
  file->readFailed = true;
  return false;
}

int64_t PlatLength(PlatFile* file) {
  int64_t length = InjectedFailure() ? -1 : OsLength(file->os);
  if (length < 0) file->readFailed = true;
  return length;
}

bool PlatReadFailed(const PlatFile* file) { return file->readFailed; }
