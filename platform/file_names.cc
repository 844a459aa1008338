// Files by name: temporary names, exists, delete and rename.
#include <cstring>
#include <new>
#include <string>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/temp_files.h"
#include "platform/text_file.h"

PlatFile* PlatCreateTempText(const char* prefix, std::string* name) {
  name->clear();
  if (InjectedFailure()) return nullptr;
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter = 0;
  unsigned seed = OsProcessNumber() * 2654435761u;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned value = seed ^ (++counter * 40503u) ^
                     static_cast<unsigned>(PlatMilliseconds());
    std::string candidate = prefix;
    // Five characters keep the name within eight characters, as DOS wants.
    for (int i = 0; i < 5; ++i) {
      candidate += kLetters[value % 36];
      value /= 36;
    }
    // On the list before it exists: a signal or an allocation that fails
    // while it is made never leaves it behind.
    if (!PlatKeepTempName(candidate)) return nullptr;
    OsOpened opened;
    PlatFile* file = OpenStream(candidate.c_str(), OsOpenMode::kCreateNew,
                                FileKind::kTextWrite, &opened);
    if (file != nullptr) {
      *name = candidate;
      return file;
    }
    PlatForgetTempName(candidate.c_str());
    // A file made by the open whose buffer could not be had goes again.
    if (opened.status == OsOpenStatus::kOpened) OsDelete(candidate.c_str());
    if (opened.status != OsOpenStatus::kExists) return nullptr;
  }
  return nullptr;
}

bool PlatExists(const char* path) { return OsExists(path); }

bool PlatDelete(const char* path) {
  if (InjectedFailure() || !OsDelete(path)) return false;
  PlatForgetTempName(path);
  return true;
}

bool PlatRename(const char* from, const char* to) {
  if (InjectedFailure() || !OsRename(from, to)) return false;
  // A signal before this deletes the name from, which is gone by then.
  PlatForgetTempName(from);
  return true;
}

bool PlatSyncFolder(const std::string& folder) {
  return !InjectedFailure() && OsSyncFolder(folder.c_str());
}

bool PlatSyncsFileSystem() { return kOsSyncsFileSystem; }

PlatFile* PlatOpenFileSystem(const std::string& folder) {
  if (InjectedFailure()) return nullptr;
  OsFile os = OsOpenFileSystem(folder.c_str());
  if (os == kNoOsFile) return nullptr;
  PlatFile* file = new (std::nothrow) PlatFile;
  if (file == nullptr) {
    OsClose(os);
    return nullptr;
  }
  file->os = os;
  file->kind = FileKind::kRaw;
  return file;
}

bool PlatSyncFileSystem(PlatFile* folder) {
  return !InjectedFailure() && OsSyncFileSystem(folder->os);
}

bool PlatSameFile(const char* a, const char* b) {
  switch (OsSameFile(a, b)) {
    case OsSameness::kSame:
      return true;
    case OsSameness::kDifferent:
      return false;
    case OsSameness::kUnknown:
      break;
  }
  return std::strcmp(a, b) == 0;
}
