// Files by name: temporary names, exists, delete and rename.
#include <string>

#include "platform/os.h"
#include "platform/platform.h"
#include "platform/text_file.h"

PlatFile* PlatCreateTempText(const char* prefix, std::string* name) {
  name->clear();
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
    OsOpened opened;
    PlatFile* file = OpenStream(candidate.c_str(), OsOpenMode::kCreateNew,
                                FileKind::kTextWrite, &opened);
    if (file != nullptr) {
      *name = candidate;
      return file;
    }
    if (opened.status != OsOpenStatus::kExists) return nullptr;
  }
  return nullptr;
}

bool PlatExists(const char* path) { return OsExists(path); }

bool PlatDelete(const char* path) { return OsDelete(path); }

bool PlatRename(const char* from, const char* to) {
  if (InjectedFailure()) return false;
  return OsRename(from, to);
}
