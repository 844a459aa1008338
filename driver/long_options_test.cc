// Tests of the reading of the "--" options.
#include "driver/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "platform/platform.h"

namespace {

// What one call of TakeLongOptions gave back, held as strings of its own so that a test can
// compare it after the argument texts are gone.
struct Taken {
  LongOptionsOutcome outcome;
  std::vector<std::string> rest;
  std::string problem;
  std::string errors;  // the hints
};

// Runs TakeLongOptions on args as a fresh run would. The settings and the flags of the hints
// already given are global, so both are reset first; otherwise a hint given in one case would be
// missing in the next. Settings keeps what was read, for the caller to check and reset.
Taken Take(std::vector<std::string> args) {
  ResetRunSettings();
  ResetHints();
  args.insert(args.begin(), "korvath");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not grow or change from here on.
  for (std::string& arg : args) argv.push_back(arg.data());
  std::vector<char*> rest;
  Taken taken;
  PlatErrorCapture(&taken.errors);
  taken.outcome = TakeLongOptions(static_cast<int>(argv.size()), argv.data(),
                                  &Settings, &rest, &taken.problem);
  PlatErrorCapture(nullptr);
  // rest points into args, which ends with this call, so each text is copied.
  for (char* arg : rest) taken.rest.push_back(arg);
  return taken;
}

TEST(LongOptions, TakesEveryLongOptionAndKeepsTheRestInOrder) {
  Taken taken = Take({"--csv=Out.csv", "log", "/o:f", "--json=A b.json",
                      "--codepage=866", "/NA", "--quiet"});
  EXPECT_EQ(taken.outcome, LongOptionsOutcome::kRun);
  EXPECT_EQ(taken.rest, (std::vector<std::string>{"korvath", "log", "/o:f", "/NA"}));
  EXPECT_EQ(Settings.csvPath, "Out.csv");  // the case as typed
  EXPECT_EQ(Settings.jsonPath, "A b.json");
  EXPECT_EQ(Settings.codePage, 866);
  EXPECT_TRUE(Settings.quiet);
  ResetRunSettings();
}

TEST(LongOptions, OutcomesOfEachForm) {
  struct Case {
    std::vector<std::string> args;
    LongOptionsOutcome outcome;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"log", "/o:f"}, LongOptionsOutcome::kRun, ""},
      {{"log", "--help", "--version"}, LongOptionsOutcome::kHelp, ""},
      {{"--version", "log"}, LongOptionsOutcome::kVersion, ""},
      // Help wins over a bad value: it is what the user asked for.
      {{"--codepage=x", "--help"}, LongOptionsOutcome::kHelp,
       "Can't read code page x\n"},
      {{"--codepage=x"}, LongOptionsOutcome::kBad, "Can't read code page x\n"},
      {{"--codepage="}, LongOptionsOutcome::kBad, "Can't read code page \n"},
      {{"--codepage=123456"}, LongOptionsOutcome::kBad,
       "Can't read code page 123456\n"},
      {{"--csv"}, LongOptionsOutcome::kBad,
       "Option --csv needs a value: --csv=FILE\n"},
      {{"--json="}, LongOptionsOutcome::kBad,
       "Option --json needs a value: --json=FILE\n"},
      // An unknown one is dropped with a hint, as "-x" is.
      {{"--jsonx=a", "log"}, LongOptionsOutcome::kRun, ""},
      {{"--", "log"}, LongOptionsOutcome::kRun, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Taken taken = Take(c.args);
    EXPECT_EQ(taken.outcome, c.outcome);
    // Compared for kHelp too: a bad value before --help still fills the problem, and only the
    // outcome passes over it.
    EXPECT_EQ(taken.problem, c.problem);
    std::vector<std::string> rest = {"korvath"};
    for (const std::string& arg : c.args) {
      // This rule fits the cases above; --from= and --to= would stay in rest.
      if (arg.rfind("--", 0) != 0) rest.push_back(arg);
    }
    EXPECT_EQ(taken.rest, rest);
  }
  // Both arguments are unknown but share one kind of hint, so only the first is named.
  EXPECT_EQ(Take({"--jsonx=a", "--", "log"}).errors,
            "unknown option --jsonx=a; see --help\n");
  ResetRunSettings();
}

}  // namespace
