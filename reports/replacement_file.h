// A report written after the log pass goes to a new file beside its path and
// is renamed over the path only when it was written whole, so that a failed
// run never leaves a cut report in place of the last good one.
#ifndef KORVATH_REPORTS_REPLACEMENT_FILE_H_
#define KORVATH_REPORTS_REPLACEMENT_FILE_H_

#include <string>

struct PlatFile;

struct ReplacementFile {
  PlatFile* stream = nullptr;  // the new file, DOS text
  std::string tempName;        // its name until the rename
  std::string path;            // the name it gets
};

// Creates the new file for path. False after "Can't open %s\n" (path),
// which fails the run.
bool StartReplacement(const std::string& path, ReplacementFile* file);
// Has the new file written to the disk, closes it and renames it over path.
// False after "Can't write %s\n" (path), which fails the run, when a write,
// the sync, the close or the rename failed; the new file is deleted then
// and whatever stood at path stays.
bool FinishReplacement(ReplacementFile* file);

#endif  // KORVATH_REPORTS_REPLACEMENT_FILE_H_
