// The out-of-memory sweep: a whole run once for each N from 1 to the number
// of allocations of a clean run, with the Nth allocation failing. Every run
// ends in order: no crash (an abort is one), status 1 after "Memory error!"
// or another message unless the failure was harmless, no temporary file
// left, no older personal file replaced by an incomplete one. The
// allocations are counted by a replacement of the global operator new, which
// the sanitizers' own allocator doesn't allow: there the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "driver/run.h"
#include "tests/child_run.h"
#include "tests/counted_allocations.h"
#include "tests/test_util.h"

namespace {

int RunCounted(const std::vector<std::string>& args, long failing) {
  RunArgv argv(args);  // built before the allocations are counted
  Allocations = 0;
  AllocationCountdown = failing;
  Counting = true;
  int status = RunKorvath(argv.count(), argv.data());
  Counting = false;
  return status;
}

std::map<std::string, std::string> Outputs() {
  return FilesBut({"in.log", "in.lng", "list.txt"});
}

TEST(MemorySweep, EveryFailingAllocationOfAWholeRunEndsInOrder) {
  if (!KORVATH_COUNTS_ALLOCATIONS) {
    GTEST_SKIP() << "allocations can't be counted under the sanitizers";
  }
  ScopedTempDir dir;
  WriteFile("in.log", ReadFile(SourcePath("examples/brindle_de.log")));
  WriteFile("in.lng", ReadFile(SourcePath("examples/brindle_de.lng")));
  WriteFile("list.txt", ReadFile(SourcePath("examples/addrlist.txt")));
  const std::vector<std::string> args = {
      "in.log", "/o:files.txt", "/s:summary.txt", "/i:info.txt",
      "/l:in.lng", "/p:list.txt"};
  long allocations = 0;
  ChildResult clean = RunInChild(
      [&] {
        int status = RunCounted(args, 0);
        std::printf("\n%ld\n", Allocations.load());
        std::fflush(stdout);
        return status;
      },
      60);
  ASSERT_EQ(clean.status, kExitOk);
  allocations = std::atol(
      clean.console.substr(clean.console.rfind('\n', clean.console.size() - 2))
          .c_str());
  ASSERT_GT(allocations, 0);
  const std::map<std::string, std::string> complete = Outputs();
  const char* const kReports[] = {"files.txt", "summary.txt", "info.txt"};
  int crashes = 0;
  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    for (const auto& [name, bytes] : complete) std::remove(name.c_str());
    std::vector<std::string> personal;
    for (const auto& [name, bytes] : complete) {
      bool isReport = false;
      for (const char* report : kReports) isReport |= name == report;
      if (!isReport) {
        personal.push_back(name);
        WriteFile(name, "OLD");
      }
    }
    ChildResult result = RunInChild([&] { return RunCounted(args, n); }, 60);
    if (result.signal != 0 || result.hung) ++crashes;
    EXPECT_EQ(result.signal, 0) << result.console;
    EXPECT_FALSE(result.hung);
    std::map<std::string, std::string> now = Outputs();
    if (result.status == kExitOk) {
      EXPECT_TRUE(now == complete);
    } else {
      EXPECT_EQ(result.status, kExitFailed);
      EXPECT_TRUE(result.console.find("Memory error!") != std::string::npos ||
                  result.console.find("Can't ") != std::string::npos)
          << result.console;
    }
    EXPECT_TRUE(TemporaryFiles(".").empty());
    for (const std::string& name : personal) {
      EXPECT_TRUE(now[name] == "OLD" || now[name] == complete.at(name))
          << name << ": " << now[name].substr(0, 300);
    }
    for (const std::string& name : TemporaryFiles(".")) std::remove(name.c_str());
  }
  std::printf("allocations failed %ld, crashes %d\n", allocations, crashes);
}

}  // namespace
