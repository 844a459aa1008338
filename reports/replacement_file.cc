// Reports written whole, then renamed over their path.
#include "reports/replacement_file.h"

#include "platform/platform.h"
#include "platform/run_failures.h"

bool StartReplacement(const std::string& path, ReplacementFile* file) {
  file->path = path;
  // Beside the path, so that the rename stays on one file system; on the
  // run's list of temporary files until the rename, so that a signal
  // leaves none behind.
  file->stream = PlatCreateTempText((path + ".").c_str(), &file->tempName);
  if (file->stream != nullptr) return true;
  PlatReportFailure("Can't open ", path);
  return false;
}

bool FinishReplacement(ReplacementFile* file) {
  bool written = PlatSync(file->stream);
  written = PlatClose(file->stream) && written;
  file->stream = nullptr;
  if (written && PlatRename(file->tempName.c_str(), file->path.c_str())) {
    return true;
  }
  PlatDelete(file->tempName.c_str());
  PlatReportFailure("Can't write ", file->path);
  return false;
}
