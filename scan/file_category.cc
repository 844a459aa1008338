// The category of a transferred file, by its name.
#include "scan/file_category.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/cpu.h"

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

FileCategory CategoryOfFile(char (&name)[kFileNameMax]) {
  return CategoryOfFileInto(name, name);
}

FileCategory CategoryOfFileInto(const char* name,
                                char (&upper)[kFileNameMax]) {
  // The sixteen bytes are looked at together: the terminator, the first
  // dot before it, and the letters before it upper-cased. The dots are
  // found before the store, which may be over name; a dot is no letter.
  static_assert(kFileNameMax == 16);
  const uint32_t zeros = PlatBytesEqual16(name, '\0');
  const auto end = static_cast<size_t>(zeros != 0 ? std::countr_zero(zeros) : 16);
  const uint32_t dots =
      PlatBytesEqual16(name, '.') & ((uint32_t{1} << end) - 1);
  PlatUpperCaseFirst16(name, end, upper);
  if (dots == 0) return 'F';
  const auto dot = static_cast<size_t>(std::countr_zero(dots));
  if (end - dot != 4) return 'F';
  return CategoryOfExtension(upper + dot + 1);
}
