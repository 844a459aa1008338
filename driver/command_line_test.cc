// Tests of the reading of the command line.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The settings after reading args, as "log|o|s|l|i|p|filter|first day".
// A record of its own, starting from the initial settings.
std::string Read(std::vector<std::string> args) {
  RunSettings settings;
  args.insert(args.begin(), "korvath");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &settings);
  std::string logs;
  for (const std::string& path : settings.logPaths) {
    logs += (logs.empty() ? "" : "+") + path;
  }
  return logs + "|" + settings.filesListPath + "|" + settings.summaryPath +
         "|" + settings.languagePath + "|" + settings.infoPath + "|" +
         settings.addressListPath + "|" + settings.fileTypeFilter + "|" +
         settings.firstDay;
}

TEST(ReadCommandLine, ArgumentCases) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* expected;  // log|o|s|l|i|p|filter|first day
  } cases[] = {
      {"every path option, paths keep their case",
       {"Log.txt", "/o:Files.txt", "/s:/home/Sysop/stats.txt", "/l:ru.lng",
        "/i:info", "/p:list"},
       "Log.txt|Files.txt|/home/Sysop/stats.txt|ru.lng|info|list|NATRF|??/??/??"},
      {"a later option replaces an earlier one",
       {"log", "/o:a.txt", "/O:b.txt"}, "log|b.txt|||||NATRF|??/??/??"},
      {"the first argument is never an option", {"/O:X", "/s:s"},
       "/O:X||s||||NATRF|??/??/??"},
      {"an option with an empty path", {"log", "/o:"},
       "log||||||NATRF|??/??/??"},
      {"filter upper-cased", {"log", "/natfr"}, "log||||||NATFR|??/??/??"},
      {"filter cut to five", {"log", "/ABCDEFG"}, "log||||||ABCDE|??/??/??"},
      {"filter of any characters", {"log", "/X:Y"}, "log||||||X:Y|??/??/??"},
      {"slash alone empties the filter", {"log", "/"}, "log|||||||??/??/??"},
      {"first day", {"log", "05/03/99"}, "log||||||NATRF|05/03/99"},
      {"first day cut to eight", {"log", "12/05/99x"},
       "log||||||NATRF|12/05/99"},
      {"four-digit year keeps eight characters", {"log", "01/03/1999"},
       "log||||||NATRF|01/03/19"},
      {"one-digit day is no first day but one more log", {"log", "1/05/99"},
       "log+1/05/99||||||NATRF|??/??/??"},
      {"both a filter and a first day", {"log", "/a/bc/d"},
       "log||||||A/BC/|/A/BC/D"},
      {"first day upper-cased", {"log", "ab/cd/ef"},
       "log||||||NATRF|AB/CD/EF"},
      {"later arguments are more logs, in order", {"log.2", "log.1", "/o:f", "log"},
       "log.2+log.1+log|f|||||NATRF|??/??/??"},
      {"a dash alone is standard input", {"-", "/s:s", "-"},
       "-+-||s||||NATRF|??/??/??"},
      {"other dash arguments are options", {"log", "-x", "--later"},
       "log||||||NATRF|??/??/??"},
      {"the days of --from and --to are no logs",
       {"log", "--from=2026-02-01", "--to=2026-02-28"},
       "log||||||NATRF|??/??/??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.args), c.expected);
  }
}

TEST(ReadCommandLine, DaysOfFromAndTo) {
  struct Case {
    const char* arg;
    int64_t from;
    int64_t to;
    bool ok;
  } cases[] = {
      {"--from=2026-02-01", 20260201, kDayKeyNone, true},
      {"--to=2024-02-29", kDayKeyNone, 20240229, true},  // a leap day
      {"--to=2023-02-29", kDayKeyNone, kDayKeyNone, false},  // none that year
      {"--from=2026-13-01", kDayKeyNone, kDayKeyNone, false},
      {"--from=2026-1-01", kDayKeyNone, kDayKeyNone, false},
      {"--from=26-01-01", kDayKeyNone, kDayKeyNone, false},
      {"--from=2026-01-01x", kDayKeyNone, kDayKeyNone, false},
      {"--from=", kDayKeyNone, kDayKeyNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    std::string errors;
    PlatErrorCapture(&errors);
    std::vector<std::string> args = {"korvath", "log", c.arg};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    RunSettings settings;
    EXPECT_EQ(ReadCommandLine(3, argv.data(), &settings), c.ok);
    PlatErrorCapture(nullptr);
    EXPECT_EQ(settings.fromDay, c.from);
    EXPECT_EQ(settings.toDay, c.to);
    EXPECT_EQ(errors.empty(), c.ok) << errors;
  }
}

TEST(ReadCommandLine, FromAfterToIsRefused) {
  std::string errors;
  PlatErrorCapture(&errors);
  std::vector<std::string> args = {"korvath", "log", "--from=2026-03-02",
                                   "--to=2026-03-01"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  RunSettings settings;
  EXPECT_FALSE(ReadCommandLine(4, argv.data(), &settings));
  PlatErrorCapture(nullptr);
  EXPECT_EQ(errors, "The --from day is after the --to day\n");
}

TEST(ReadCommandLine, KeepsPathsOfAnyLength) {
  std::string longPath(5000, 'p');
  EXPECT_EQ(Read({longPath, "/o:" + longPath}),
            longPath + "|" + longPath + "|||||NATRF|??/??/??");
}

}  // namespace
