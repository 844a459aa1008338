// The failing-call sweep: a whole run (every report, the personal files of
// an address list over older ones, the language file) once for each N from
// 1 to the number of platform calls of a clean run, with the Nth call
// failing. For every N: no crash, no hang, status 1 unless the failure was
// harmless (then every file is as a clean run writes it), every report
// complete or named, no older personal file replaced by an incomplete one,
// no temporary file left. Each run is the run entry point in a forked copy
// of this process, so that a crash or a hang is seen as one.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "tests/child_run.h"
#include "tests/lng_builder.h"
#include "tests/test_util.h"

namespace {

constexpr double kLimitSeconds = 60;
const char* const kReports[] = {"files.txt", "summary.txt", "info.txt"};

struct SweepSetup {
  const char* name;
  const char* log;
  const char* language;  // null: a language file of the English texts
  bool addressList;
};

std::vector<std::string> RunArgs(const SweepSetup& setup) {
  std::vector<std::string> args = {"in.log", "/o:files.txt", "/s:summary.txt",
                                   "/i:info.txt"};
  args.push_back("/l:in.lng");
  if (setup.addressList) args.push_back("/p:list.txt");
  return args;
}

// Every file of the folder but the inputs: name to bytes.
std::map<std::string, std::string> Outputs() {
  return FilesBut({"in.log", "in.lng", "list.txt"});
}

int RunFailingCall(const std::vector<std::string>& args, int n) {
  RunArgv argv(args);
  PlatFailNthOperation(n);
  return RunKorvath(argv.count(), argv.data());
}

struct Figures {
  int injected = 0;
  int crashes = 0;
  int hangs = 0;
  int wrongStatus = 0;
  int silentShortReports = 0;
  int lostOldFiles = 0;
  int temporaryFilesLeft = 0;
};

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

Figures Sweep(const SweepSetup& setup) {
  ScopedTempDir dir;
  WriteFile("in.log", ReadFile(SourcePath(setup.log)));
  if (setup.language != nullptr) {
    WriteFile("in.lng", ReadFile(SourcePath(setup.language)));
  } else {
    // The English texts, as the mailer's English language file has them.
    const std::vector<LngMessage> english = {
        {1085, "Address:  %1"},
        {1123, "Receiving completed, average CPS: %1"},
        {1124, "Receiving completed, average CPS: %1"},
        {1125, "Sending completed, average CPS: %1"},
        {1126, "Sending completed, average CPS: %1"},
        {1132, "ZSend-%1: %2 (%3)"},
        {1133, "ZRecv-%1: %2 (%3)"},
        {1134, "Recv: %1 (%2), CPS: %3"},
        {1135, "Sent: %1 (%2), CPS: %3"},
        {1157, "(+) Session completed"},
        {1158, "(!) Session aborted"},
        {1159, "(%) Traffic: %1/%2, on-line %3"},
        {2029, "(!) Session aborted from keyboard"},
    };
    WriteFile("in.lng", BuildLngFile(english));
  }
  if (setup.addressList) {
    WriteFile("list.txt", ReadFile(SourcePath("examples/addrlist.txt")));
  }
  const std::vector<std::string> args = RunArgs(setup);
  // The clean run: its files, and its number of calls.
  RunResult clean = RunInProcess(args);
  int calls = PlatOperationCount();
  EXPECT_EQ(clean.status, kExitOk) << clean.console;
  const std::map<std::string, std::string> complete = Outputs();
  std::vector<std::string> personal;
  for (const auto& [name, bytes] : complete) {
    bool isReport = false;
    for (const char* report : kReports) isReport |= name == report;
    if (!isReport) personal.push_back(name);
  }
  EXPECT_EQ(personal.empty(), !setup.addressList);
  Figures figures;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    for (const auto& [name, bytes] : complete) std::remove(name.c_str());
    for (const std::string& name : personal) WriteFile(name, "OLD " + name);
    ChildResult result =
        RunInChild([&] { return RunFailingCall(args, n); }, kLimitSeconds);
    ++figures.injected;
    const std::string& console = result.console;
    if (result.signal != 0) ++figures.crashes;
    if (result.hung) ++figures.hangs;
    std::map<std::string, std::string> now = Outputs();
    bool harmless = now == complete;
    if (result.status != (harmless ? kExitOk : kExitFailed) &&
        !(harmless && result.status == kExitFailed)) {
      ++figures.wrongStatus;
      ADD_FAILURE() << "status " << result.status << "\n" << console;
    }
    // A report that differs from the clean run's is named, or the run
    // said that it ended early or read an input short.
    bool runSaidSo = Contains(console, "Can't open ") ||
                     Contains(console, "Can't read ") ||
                     Contains(console, "Memory error!");
    for (const char* report : kReports) {
      auto found = now.find(report);
      if (found == now.end() || found->second == complete.at(report)) continue;
      if (!Contains(console, std::string("Can't write ") + report + "\n") &&
          !runSaidSo) {
        ++figures.silentShortReports;
        ADD_FAILURE() << report << " short, unnamed\n" << console;
      }
    }
    for (const std::string& name : personal) {
      auto found = now.find(name);
      if (found == now.end() ||
          (found->second != "OLD " + name && found->second != complete.at(name))) {
        ++figures.lostOldFiles;
        ADD_FAILURE() << name << " lost\n" << console;
      }
    }
    std::vector<std::string> left = TemporaryFiles(".");
    figures.temporaryFilesLeft += static_cast<int>(left.size());
    for (const std::string& name : left) {
      ADD_FAILURE() << name << " left\n" << console;
      std::remove(name.c_str());
    }
  }
  PlatFailNthOperation(0);
  return figures;
}

TEST(FaultSweep, EveryFailingCallOfAWholeRunEndsInOrder) {
  const SweepSetup kSetups[] = {
      {"English with the address list", "examples/brindle.log", nullptr, true},
      {"English without", "examples/brindle.log", nullptr, false},
      {"German with the address list", "examples/brindle_de.log",
       "examples/brindle_de.lng", true},
      {"German without", "examples/brindle_de.log", "examples/brindle_de.lng",
       false},
  };
  Figures total;
  for (const SweepSetup& setup : kSetups) {
    SCOPED_TRACE(setup.name);
    Figures figures = Sweep(setup);
    EXPECT_GT(figures.injected, 0);
    total.injected += figures.injected;
    total.crashes += figures.crashes;
    total.hangs += figures.hangs;
    total.wrongStatus += figures.wrongStatus;
    total.silentShortReports += figures.silentShortReports;
    total.lostOldFiles += figures.lostOldFiles;
    total.temporaryFilesLeft += figures.temporaryFilesLeft;
  }
  // The figures of the closing note.
  std::printf(
      "calls injected %d, crashes %d, hangs %d, wrong status %d, silent "
      "short reports %d, lost old files %d, temporary files left %d\n",
      total.injected, total.crashes, total.hangs, total.wrongStatus,
      total.silentShortReports, total.lostOldFiles, total.temporaryFilesLeft);
  EXPECT_EQ(total.crashes, 0);
  EXPECT_EQ(total.hangs, 0);
  EXPECT_EQ(total.wrongStatus, 0);
  EXPECT_EQ(total.silentShortReports, 0);
  EXPECT_EQ(total.lostOldFiles, 0);
  EXPECT_EQ(total.temporaryFilesLeft, 0);
}

}  // namespace
