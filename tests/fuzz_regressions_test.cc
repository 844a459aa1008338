// Replays the seeds and every past finding of the fuzz targets through the
// same bodies the fuzzer runs (fuzz/fuzz_*.cc): a fixed fault stays fixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "tests/test_util.h"

namespace {

struct FuzzTarget {
  const char* name;  // folder name under fuzz/corpus and fuzz/regressions
  int (*body)(const uint8_t* data, size_t size);
};

const FuzzTarget kTargets[] = {
    {"fuzz_run", FuzzRun},
    {"fuzz_language_file", FuzzLanguageFile},
    {"fuzz_address_list", FuzzAddressList},
    {"fuzz_template_scan", FuzzTemplateScan},
};

// The files of a folder of inputs, sorted; none when it does not exist.
std::vector<std::string> InputsIn(const std::string& folder) {
  std::vector<std::string> paths;
  for (const std::string& name : ListDir(folder)) {
    std::string path = folder + "/" + name;
    if (std::filesystem::is_regular_file(path)) paths.push_back(path);
  }
  return paths;
}

TEST(FuzzRegressions, EverySeedAndFindingRunsClean) {
  int replayed = 0;
  for (const FuzzTarget& target : kTargets) {
    for (const char* kind : {"corpus", "regressions"}) {
      std::string folder = SourcePath(std::string("fuzz/") + kind + "/" +
                                      target.name);
      for (const std::string& path : InputsIn(folder)) {
        SCOPED_TRACE(path);
        std::string bytes = ReadFile(path);
        ScopedTempDir dir;
        // A broken rule aborts inside the body: the line says which input.
        std::fprintf(stderr, "replaying %s\n", path.c_str());
        EXPECT_EQ(target.body(reinterpret_cast<const uint8_t*>(bytes.data()),
                              bytes.size()),
                  0);
        ++replayed;
      }
    }
  }
  // The seeds are there: a moved folder must not pass as an empty replay.
  EXPECT_GE(replayed, 4);
}

}  // namespace
