// Copies of whole files through the streams, and folder parts of paths.
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr size_t kCopyBlock = 64 * 1024;

}  // namespace

bool PlatCopyInto(PlatFile* out, const char* path) {
  PlatFile* in = PlatOpenRaw(path);
  if (in == nullptr) return false;
  int64_t length = PlatLength(in);
  int64_t copied = 0;
  std::vector<char> block(kCopyBlock);
  for (size_t n; (n = PlatRead(in, block.data(), block.size())) > 0;) {
    PlatWriteRaw(out, block.data(), n);
    copied += static_cast<int64_t>(n);
  }
  // A file that grew or shrank during the copy fails here too, as the bytes read no longer match
  // the length taken at the start; what was written stays in out.
  bool whole = !PlatReadFailed(in) && copied == length;
  PlatClose(in);
  return whole;
}

std::string PlatFolderOf(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  // The separator is kept: "logs/a.txt" gives "logs/", and a bare "a.txt" gives an empty string.
  return separator == std::string::npos ? std::string()
                                        : path.substr(0, separator + 1);
}
