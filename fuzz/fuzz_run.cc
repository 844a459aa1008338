// Fuzz target: the whole run over arbitrary log bytes, with every report and
// a fixed address list whose addresses the seed logs use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/run.h"
#include "fuzz/fuzz_targets.h"
#include "tests/test_util.h"

namespace {

const char kAddressList[] =
    "2:5020/52      hub52.txt    NATRF\r\n"
    "1:234/56       node56.txt   f\r\n"
    "2:5020/1042.7  point7.txt   na\r\n"
    "\r\n"
    "2:5020/52      second.txt   NATRF\r\n";

}  // namespace

int FuzzRun(const uint8_t* data, size_t size) {
  WriteFile("fuzz.log", std::string(reinterpret_cast<const char*>(data), size));
  WriteFile("addrlist.txt", kAddressList);
  RunResult result =
      RunInProcess({"fuzz.log", "/o:files.txt", "/s:summary.txt",
                    "/i:info.txt", "/p:addrlist.txt"});
  FuzzCheck(result.status == kExitOk, "the run did not go through");
  FuzzCheck(result.console.find("\nAll done!\n") != std::string::npos,
            "no \"All done!\"");
  // At the start of a line: an address from the log, shown as progress,
  // may hold any text but white space.
  FuzzCheck(result.console.find("\nCan't ") == std::string::npos,
            "a file could not be opened");
  // The report streams and every personal file are closed and renamed.
  for (const std::string& name : ListDir(".")) {
    FuzzCheck(name.compare(0, 3, "_ta") != 0, "a temporary file was left");
  }
  // Only the first entry of an address ever gets a file.
  FuzzCheck(!FileExists("second.txt"), "a later entry of an address got a file");
  return 0;
}
