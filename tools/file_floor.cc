// The floor under the cost of the personal files, for the benchmark: a bare
// loop that creates COUNT new files in the current folder through the
// tool's own platform calls, writes a small file's bytes into each, closes
// it (with a flush to the disk first under --sync) and renames it to a
// name of its own, as a run with an address list does at the least; with
// --sync-all one flush of the whole file system before the renames, where
// the system has it, in place of one for each file. Prints the seconds of
// each step summed over the files, and the whole.
//   file_floor [--sync | --sync-all] [--count N] [--bytes N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Usage() {
  std::fprintf(stderr, "usage: file_floor [--sync | --sync-all] [--count N] "
               "[--bytes N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool sync = false;
  bool syncAll = false;
  int count = 2000;
  int bytes = 1200;  // about a personal file of ten rows
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--sync") {
      sync = true;
    } else if (arg == "--sync-all") {
      syncAll = true;
    } else if (arg == "--count" && i + 1 < argc) {
      count = std::atoi(argv[++i]);
    } else if (arg == "--bytes" && i + 1 < argc) {
      bytes = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (count < 1 || bytes < 1 || (sync && syncAll)) return Usage();
  if (syncAll && !PlatSyncsFileSystem()) {
    std::fprintf(stderr, "file_floor: no flush of a whole file system here\n");
    return 1;
  }
  const std::string text(static_cast<size_t>(bytes - 1), 'x');
  std::vector<std::string> names;
  double create = 0, write = 0, flush = 0, close = 0, rename = 0;
  Clock::time_point whole = Clock::now();
  PlatFile* folder = syncAll ? PlatOpenFileSystem("") : nullptr;
  if (syncAll && folder == nullptr) {
    std::fprintf(stderr, "file_floor: can't open the folder\n");
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    std::string name;
    Clock::time_point at = Clock::now();
    PlatFile* file = PlatCreateTempText("_fl", &name);
    create += SecondsSince(at);
    if (file == nullptr) {
      std::fprintf(stderr, "file_floor: can't create a file\n");
      return 1;
    }
    at = Clock::now();
    PlatWrite(file, text);
    PlatWrite(file, "\n");
    write += SecondsSince(at);
    at = Clock::now();
    bool ok = !sync || PlatSync(file);
    flush += SecondsSince(at);
    at = Clock::now();
    ok = PlatClose(file) && ok;
    close += SecondsSince(at);
    if (!ok) {
      std::fprintf(stderr, "file_floor: can't write %s\n", name.c_str());
      return 1;
    }
    names.push_back(name);
  }
  Clock::time_point flushStart = Clock::now();
  if (syncAll && !PlatSyncFileSystem(folder)) {
    std::fprintf(stderr, "file_floor: can't write the files to the disk\n");
    return 1;
  }
  flush += SecondsSince(flushStart);
  for (int i = 0; i < count; ++i) {
    std::string to = "fl" + std::to_string(i) + ".txt";
    Clock::time_point at = Clock::now();
    bool ok = PlatRename(names[static_cast<size_t>(i)].c_str(), to.c_str());
    rename += SecondsSince(at);
    if (!ok) {
      std::fprintf(stderr, "file_floor: can't rename to %s\n", to.c_str());
      return 1;
    }
  }
  PlatClose(folder);
  double all = SecondsSince(whole);
  std::printf("%d files of %d bytes%s: create %.3f write %.3f flush %.3f "
              "close %.3f rename %.3f whole %.3f s\n",
              count, bytes,
              sync      ? ", each flushed to the disk"
              : syncAll ? ", the file system flushed once"
                        : "",
              create,
              write, flush, close, rename, all);
  return 0;
}
