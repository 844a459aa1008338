// Tests of the reading of the command line.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The settings after reading args, as "log|o|s|l|i|p|filter|first day".
// A record of its own, starting from the initial settings.
std::string Read(std::vector<std::string> args) {
  RunSettings settings;
  args.insert(args.begin(), "korvath");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ReadCommandLine(static_cast<int>(argv.size()), argv.data(), &settings);
  return settings.inputPath + "|" + settings.filesListPath + "|" +
         settings.summaryPath + "|" + settings.languagePath + "|" +
         settings.infoPath + "|" + settings.addressListPath + "|" +
         settings.fileTypeFilter + "|" + settings.firstDay;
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
      {"one-digit day is no first day", {"log", "1/05/99"},
       "log||||||NATRF|??/??/??"},
      {"both a filter and a first day", {"log", "/a/bc/d"},
       "log||||||A/BC/|/A/BC/D"},
      {"first day upper-cased", {"log", "ab/cd/ef"},
       "log||||||NATRF|AB/CD/EF"},
      {"other arguments are ignored", {"log", "hello", "x"},
       "log||||||NATRF|??/??/??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.args), c.expected);
  }
}

TEST(ReadCommandLine, KeepsPathsOfAnyLength) {
  std::string longPath(5000, 'p');
  EXPECT_EQ(Read({longPath, "/o:" + longPath}),
            longPath + "|" + longPath + "|||||NATRF|??/??/??");
}

}  // namespace
