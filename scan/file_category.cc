// The category of a transferred file, by its name.
#include "scan/file_category.h"

#include <cstring>

#include "base/text.h"

namespace {

// The extension of exactly three characters after the first dot, compared
// as three bytes (no call of strcmp for each file).
FileCategory CategoryOfExtension(const char* ext) {
  if (std::memcmp(ext, "REQ", 3) == 0) return 'R';
  if (std::memcmp(ext, "TIC", 3) == 0) return 'T';
  if (std::memcmp(ext, "PKT", 3) == 0) return 'N';
  if (ext[1] == 'U' && ext[2] == 'T') return 'N';
  static constexpr char kMailDays[][3] = {"MO", "TU", "WE", "TH",
                                          "FR", "SA", "SU"};
  for (const char* day : kMailDays) {
    if (ext[0] == day[0] && ext[1] == day[1]) return 'A';
  }
  return 'F';
}

}  // namespace

FileCategory CategoryOfFile(char* name) {
  UpperCaseInPlace(name);
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr || std::strlen(dot) != 4) return 'F';
  return CategoryOfExtension(dot + 1);
}
