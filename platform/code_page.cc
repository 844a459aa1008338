// Bytes of a DOS code page as UTF-8, through the system's converter.
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"

namespace {

// A byte of a single-byte code page gives at most three bytes of UTF-8; one
// more for a converter that writes a byte order mark.
constexpr size_t kUtf8PerByte = 4;

}  // namespace

bool PlatCodePageToUtf8(int codePage, std::string_view bytes,
                        std::string* utf8) {
  std::vector<char> out(kUtf8PerByte * bytes.size() + kUtf8PerByte);
  int64_t size = OsCodePageToUtf8(codePage, bytes.data(), bytes.size(),
                                  out.data(), out.size());
  if (size < 0) return false;
  utf8->append(out.data(), static_cast<size_t>(size));
  return true;
}
