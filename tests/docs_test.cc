// Keeps the user documentation true to the tool: the report samples in
// docs/korvath.doc and README.md are what the tool prints today, the README's
// command lines reach every report, the option lists of the usage text, the
// manual, the manual page and the README agree, and the install step installs
// the binary, the manual page and the manual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/platform.h"
#include "tests/binary_run.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;

// The options every list must name, as OptionKey gives them: those of the
// usage text, then those that --help adds.
const std::set<std::string> kOptionKeys = {
    "infile", "/o:", "/s:", "/i:", "/p:", "/l:", "dd/mm/yy", "/NATFR"};
const std::set<std::string> kExtensionKeys = {
    "--json", "--csv",  "--codepage", "--quiet",
    "--help", "--version", "--from",     "--to",
    "--daily", "--html"};

// Sample blocks of korvath.doc:
//  ---- sample: files.txt -------------------------------------------------
//     <report lines, indented by kDocIndent blanks>
//  ---- end of sample -----------------------------------------------------
const char kDocSampleBegin[] = " ---- sample: ";
const char kDocSampleEnd[] = " ---- end of sample ";
const size_t kDocIndent = 3;
// Sample blocks of the README: this comment line, then a fenced block.
const char kReadmeSampleBegin[] = "<!-- sample: ";
// korvath.doc is read on 80-column screens.
const size_t kDocWidthMax = 79;

// The command whose output the samples of korvath.doc show (its chapter 7),
// and the one of the daily table's sample.
const char kDocCommand[] =
    " brindle.log /o:files.txt /s:summary.txt /i:info.txt /p:addrlist.txt";
const char kDocDailyCommand[] = " brindle.log --daily=daily.txt";

struct Sample {
  std::string name;  // the report file, or "console"
  size_t line;       // line of the begin marker, from 1
  std::vector<std::string> lines;
};

// Lines without their line ends; a CR before a LF goes with the line end,
// and a lone LF ends a line too (as a viewer shows it).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The console as a screen shows it: a backspace moves one column back and
// the next character overwrites the one there.
std::vector<std::string> RenderConsole(const std::string& console) {
  std::vector<std::string> lines;
  std::string line;
  size_t column = 0;
  for (char c : console) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      column = 0;
    } else if (c == '\b') {
      if (column > 0) --column;
    } else {
      if (column < line.size()) {
        line[column] = c;
      } else {
        line += c;
      }
      ++column;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The banner's build date and time differ from build to build.
std::string WithoutBuildTime(const std::string& line) {
  const std::string compiled = ". Compiled:  ";
  size_t at = line.find(compiled);
  if (!StartsWith(line, "Version ") || at == std::string::npos) return line;
  return line.substr(0, at + compiled.size()) + "...";
}

// The name between a marker's prefix and the next blank.
std::string MarkerName(const std::string& line, size_t prefixLength) {
  size_t end = line.find(' ', prefixLength);
  return line.substr(prefixLength, end - prefixLength);
}

std::vector<Sample> DocSamples(const std::vector<std::string>& doc) {
  std::vector<Sample> samples;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (!StartsWith(doc[i], kDocSampleBegin)) continue;
    Sample sample{MarkerName(doc[i], sizeof kDocSampleBegin - 1), i + 1, {}};
    size_t j = i + 1;
    for (; j < doc.size() && !StartsWith(doc[j], kDocSampleEnd); ++j) {
      const std::string& line = doc[j];
      if (line.empty()) {
        sample.lines.push_back(line);
      } else if (line.size() > kDocIndent &&
                 line.find_first_not_of(' ') >= kDocIndent) {
        sample.lines.push_back(line.substr(kDocIndent));
      } else {
        ADD_FAILURE() << "korvath.doc line " << j + 1
                      << ": a sample line not indented by " << kDocIndent
                      << " blanks: " << line;
      }
    }
    EXPECT_LT(j, doc.size())
        << "korvath.doc line " << i + 1 << ": sample without its end line";
    samples.push_back(sample);
    i = j;
  }
  return samples;
}

std::vector<Sample> ReadmeSamples(const std::vector<std::string>& readme) {
  std::vector<Sample> samples;
  for (size_t i = 0; i < readme.size(); ++i) {
    if (!StartsWith(readme[i], kReadmeSampleBegin)) continue;
    Sample sample{
        MarkerName(readme[i], sizeof kReadmeSampleBegin - 1), i + 1, {}};
    if (i + 1 >= readme.size() || !StartsWith(readme[i + 1], "```")) {
      ADD_FAILURE() << "README.md line " << i + 1
                    << ": no fenced block after the sample marker";
      continue;
    }
    size_t j = i + 2;
    for (; j < readme.size() && !StartsWith(readme[j], "```"); ++j)
      sample.lines.push_back(readme[j]);
    samples.push_back(sample);
    i = j;
  }
  return samples;
}

bool ContainsRun(const std::vector<std::string>& text,
                 const std::vector<std::string>& run) {
  if (run.empty() || run.size() > text.size()) return false;
  for (size_t start = 0; start + run.size() <= text.size(); ++start) {
    size_t k = 0;
    while (k < run.size() && text[start + k] == run[k]) ++k;
    if (k == run.size()) return true;
  }
  return false;
}

std::string Indented(const std::vector<std::string>& lines, size_t indent) {
  std::string text;
  for (const std::string& line : lines)
    text += (line.empty() ? "" : std::string(indent, ' ') + line) + "\n";
  return text;
}

// Checks each sample against the file of its name in the current directory
// ("console": the given console lines).
void CheckSamples(const std::vector<Sample>& samples, const char* document,
                  const std::vector<std::string>& console, size_t indent) {
  for (const Sample& sample : samples) {
    SCOPED_TRACE(std::string(document) + " line " +
                 std::to_string(sample.line) + ": sample " + sample.name);
    std::vector<std::string> actual;
    std::vector<std::string> expected = sample.lines;
    if (sample.name == "console") {
      actual = console;
      for (std::string& line : actual) line = WithoutBuildTime(line);
      for (std::string& line : expected) line = WithoutBuildTime(line);
    } else {
      ASSERT_TRUE(FileExists(sample.name)) << "the run made no " << sample.name;
      actual = SplitLines(ReadFile(sample.name));
    }
    EXPECT_TRUE(ContainsRun(actual, expected))
        << "The sample is not what the tool prints today.\nSample:\n"
        << Indented(sample.lines, indent) << "Today's " << sample.name << ":\n"
        << Indented(sample.name == "console" ? console : actual, indent);
  }
}

// The exit status of a command of the POSIX shell; -1 where there is none
// (a Windows build).
int Shell(const std::string& command) {
  std::string output;
  return PlatRunProgram({"/bin/sh", "-c", command}, &output);
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The standard output of a shell command.
std::string ShellOutput(const std::string& command) {
  std::string output;
  PlatRunProgram({"/bin/sh", "-c", command}, &output);
  return output;
}

bool HaveCommand(const std::string& name) {
  return Shell("command -v " + name + " > /dev/null 2>&1") == 0;
}

// The option an argument term names: "/o:<outfile>" and "[/O:x]" give "/o:",
// "<infile>" gives "infile", "[dd/mm/yy]" "dd/mm/yy", "--html=<file>"
// "--html=".
std::string OptionKey(std::string term) {
  std::string plain;
  for (char c : term)
    if (c != '[' && c != ']' && c != '<' && c != '>') plain += c;
  if (StartsWith(plain, "--")) return plain.substr(0, plain.find('='));
  if (plain.size() >= 3 && plain[0] == '/' && plain[2] == ':') {
    plain = plain.substr(0, 3);
    plain[1] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(plain[1])));
  }
  return plain;
}

std::string FirstWord(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? end : end - start);
}

// The argument terms of the usage text (or of --help): the lines
// "         <term>  - ...".
std::set<std::string> UsageOptions(void (*print)()) {
  std::string usage;
  PlatConsoleCapture(&usage);
  print();
  PlatConsoleCapture(nullptr);
  std::set<std::string> keys;
  bool inList = false;
  for (const std::string& line : SplitLines(usage)) {
    if (line == "Where:") inList = true;
    std::string term = FirstWord(line);
    if (inList && !term.empty() && (term[0] != '-' || StartsWith(term, "--")) &&
        term[0] != '(' &&
        line.find(" - ") != std::string::npos)
      keys.insert(OptionKey(term));
  }
  return keys;
}

// The terms of the argument table of korvath.doc: the lines between the two
// rule lines under "   Argument ... What it does" that begin in column 3.
std::set<std::string> DocOptions(const std::vector<std::string>& doc) {
  std::set<std::string> keys;
  size_t i = 0;
  while (i < doc.size() && !StartsWith(doc[i], "   Argument  ")) ++i;
  for (i += 2; i < doc.size() && !StartsWith(doc[i], "   ---"); ++i) {
    if (doc[i].size() > 3 && doc[i].find_first_not_of(' ') == 3)
      keys.insert(OptionKey(FirstWord(doc[i])));
  }
  return keys;
}

// A roff line without its font and character escapes.
std::string RoffText(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      text += line[i];
    } else if (line[i + 1] == 'f') {
      i += 2;  // \fB, \fI, \fP, \fR
    } else if (line[i + 1] == '-') {
      text += '-';
      ++i;
    } else {
      ++i;  // \& and the like
    }
  }
  return text;
}

// The lines after the first one equal to heading, up to the next line that
// begins with end.
std::vector<std::string> Section(const std::vector<std::string>& lines,
                                 const std::string& heading,
                                 const std::string& end) {
  auto first = std::find(lines.begin(), lines.end(), heading);
  if (first != lines.end()) ++first;
  auto last = std::find_if(first, lines.end(), [&](const std::string& line) {
    return StartsWith(line, end);
  });
  return std::vector<std::string>(first, last);
}

// The terms of the .TP entries of the manual page's OPTIONS section.
std::set<std::string> ManOptions(const std::vector<std::string>& man) {
  std::set<std::string> keys;
  std::vector<std::string> options = Section(man, ".SH OPTIONS", ".SH");
  for (size_t i = 0; i + 1 < options.size(); ++i) {
    if (!StartsWith(options[i], ".TP")) continue;
    std::string term = options[i + 1];
    if (StartsWith(term, ".B ") || StartsWith(term, ".I "))
      term = term.substr(3);
    keys.insert(OptionKey(RoffText(term)));
  }
  return keys;
}

// The first cells of the table under "## Options" of the README.
std::set<std::string> ReadmeOptions(const std::vector<std::string>& readme) {
  std::set<std::string> keys;
  for (const std::string& row : Section(readme, "## Options", "## ")) {
    if (!StartsWith(row, "| `")) continue;
    keys.insert(OptionKey(row.substr(3, row.find('`', 3) - 3)));
  }
  return keys;
}

// The command lines of the README that run the tool built by `make run`.
std::vector<std::string> ReadmeCommands(
    const std::vector<std::string>& readme) {
  std::vector<std::string> commands;
  bool inShell = false;
  for (const std::string& line : readme) {
    if (StartsWith(line, "```")) {
      inShell = !inShell && line == "```sh";
    } else if (inShell && StartsWith(line, "build/korvath ")) {
      commands.push_back(line);
    }
  }
  return commands;
}

std::string PersonalFileOf(const std::string& entry) {
  std::istringstream fields(entry);
  std::string address, file;
  fields >> address >> file;
  return file;
}

TEST(Docs, ManualSamplesAreWhatTheToolPrints) {
  std::vector<std::string> doc =
      SplitLines(ReadFile(SourcePath("docs/korvath.doc")));
  std::vector<Sample> samples = DocSamples(doc);
  std::set<std::string> names;
  for (const Sample& sample : samples) names.insert(sample.name);
  // One sample of each report, and of the console.
  EXPECT_EQ(names,
            (std::set<std::string>{"files.txt", "summary.txt", "info.txt",
                                   "node56.txt", "daily.txt", "console"}));

  EXPECT_NE(std::find(doc.begin(), doc.end(),
                      std::string("   korvath") + kDocCommand),
            doc.end())
      << "korvath.doc no longer shows the command its samples come from";

  ScopedTempDir dir;
  WriteFile("brindle.log", ReadFile(SourcePath("examples/brindle.log")));
  WriteFile("addrlist.txt", ReadFile(SourcePath("examples/addrlist.txt")));
  std::string console;
  for (const char* command : {kDocDailyCommand, kDocCommand}) {
    std::vector<std::string> args;
    std::istringstream words(command);
    for (std::string word; words >> word;) args.push_back(word);
    BinaryResult run = RunBinary(args);
    ASSERT_EQ(run.status, kExitOk) << command;
    if (command == kDocCommand) console = run.console;
  }
  CheckSamples(samples, "korvath.doc", RenderConsole(console),
               kDocIndent);
}

TEST(Docs, ReadmeCommandsReachEveryReportAndItsSamplesHold) {
  std::vector<std::string> readme =
      SplitLines(ReadFile(SourcePath("README.md")));
  std::vector<std::string> commands = ReadmeCommands(readme);
  std::vector<Sample> samples = ReadmeSamples(readme);
  EXPECT_FALSE(samples.empty());

  // The README's commands run as they stand, from a checkout in which
  // `make run` has built build/korvath.
  if (Shell("exit 0") != 0) GTEST_SKIP() << "no POSIX shell";
  ScopedTempDir dir;
  fs::create_directory_symlink(SourcePath("examples"), "examples");
  fs::create_directory("build");
  fs::create_symlink(KORVATH_BINARY, "build/korvath");
  std::set<std::string> reportOptions;
  std::set<std::string> reports;
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Shell("(" + command + "\n) > console.txt"), kExitOk);
    std::istringstream words(command);
    std::string word;
    while (words >> word && word != "#") {
      std::string key = OptionKey(word);
      if (key == "/p:") {
        for (const std::string& entry : SplitLines(ReadFile(word.substr(3))))
          reports.insert(PersonalFileOf(entry));
      } else if (key == "/o:" || key == "/s:" || key == "/i:") {
        reports.insert(word.substr(3));
      } else {
        continue;
      }
      reportOptions.insert(key);
    }
  }
  EXPECT_EQ(reportOptions, (std::set<std::string>{"/o:", "/s:", "/i:", "/p:"}));
  EXPECT_GE(reports.size(), 6u) << "the files list, the summary, the info and "
                                   "the example's three personal files";
  for (const std::string& report : reports) {
    SCOPED_TRACE(report);
    EXPECT_FALSE(ReadFile(report).empty());
  }
  CheckSamples(samples, "README.md", {}, 0);
}

// The first command line of the README's Windows section, as typed into
// cmd.exe in the folder of the unpacked zip; where there is no cmd.exe
// (%ComSpec%), only its form is checked.
TEST(Docs, ReadmeWindowsCommandRunsInCmd) {
  std::vector<std::string> readme =
      SplitLines(ReadFile(SourcePath("README.md")));
  std::vector<std::string> commands;
  bool inBlock = false;
  for (const std::string& line : Section(readme, "## Windows", "## ")) {
    if (StartsWith(line, "```")) {
      inBlock = !inBlock && line == "```bat";
    } else if (inBlock) {
      commands.push_back(line);
    }
  }
  ASSERT_GE(commands.size(), 2u);
  const std::string& first = commands[0];
  ASSERT_TRUE(StartsWith(first, "korvath.exe brindle.log ")) << first;
  EXPECT_NE(commands[1].find('\\'), std::string::npos)
      << "a command line with backslash paths";
  const char* shell = std::getenv("ComSpec");
  if (shell == nullptr) GTEST_SKIP() << "no cmd.exe";

  ScopedTempDir dir;
  fs::copy_file(KORVATH_BINARY, "korvath.exe");
  WriteFile("brindle.log", ReadFile(SourcePath("examples/brindle.log")));
  WriteFile("addrlist.txt", ReadFile(SourcePath("examples/addrlist.txt")));
  std::string console;
  EXPECT_EQ(PlatRunProgram({shell, "/c", first}, &console), kExitOk);
  EXPECT_NE(console.find("All done!"), std::string::npos) << console;
  std::istringstream words(first);
  std::string word;
  while (words >> word) {
    if (word.size() > 3 && word[0] == '/' && word[2] == ':' && word[1] != 'p') {
      EXPECT_FALSE(ReadFile(word.substr(3)).empty()) << word;
    }
  }
  for (const std::string& entry : SplitLines(ReadFile("addrlist.txt")))
    EXPECT_FALSE(ReadFile(PersonalFileOf(entry)).empty()) << entry;
}

TEST(Docs, OptionListsAgree) {
  std::vector<std::string> doc =
      SplitLines(ReadFile(SourcePath("docs/korvath.doc")));
  std::vector<std::string> man =
      SplitLines(ReadFile(SourcePath("docs/korvath.1")));
  std::vector<std::string> readme =
      SplitLines(ReadFile(SourcePath("README.md")));
  std::set<std::string> all = kOptionKeys;
  all.insert(kExtensionKeys.begin(), kExtensionKeys.end());
  EXPECT_EQ(UsageOptions(PrintUsage), kOptionKeys) << "usage text";
  EXPECT_EQ(UsageOptions(PrintHelp), all) << "--help";
  EXPECT_EQ(DocOptions(doc), all) << "korvath.doc";
  EXPECT_EQ(ManOptions(man), all) << "korvath.1";
  EXPECT_EQ(ReadmeOptions(readme), all) << "README.md";
}

TEST(Docs, ManualIsDosText) {
  std::string doc = ReadFile(SourcePath("docs/korvath.doc"));
  ASSERT_FALSE(doc.empty());
  size_t line = 1, column = 0;
  for (size_t i = 0; i < doc.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(doc[i]);
    SCOPED_TRACE("korvath.doc line " + std::to_string(line));
    if (c == '\r') {
      ASSERT_TRUE(i + 1 < doc.size() && doc[i + 1] == '\n') << "CR without LF";
    } else if (c == '\n') {
      ASSERT_TRUE(i > 0 && doc[i - 1] == '\r') << "LF without CR";
      ++line;
      column = 0;
    } else {
      ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "not printable ASCII: " << int(c);
      ASSERT_LE(++column, kDocWidthMax) << "line too wide";
    }
  }
  EXPECT_EQ(doc.substr(doc.size() - 2), "\r\n");
}

TEST(Docs, ManualPageRendersWithoutWarnings) {
  if (!HaveCommand("groff")) GTEST_SKIP() << "groff is not installed";
  std::string page = SourcePath("docs/korvath.1");
  EXPECT_EQ(
      ShellOutput("groff -man -Tutf8 -ww -z " + ShellQuote(page) + " 2>&1"),
      "");
  std::string text = ShellOutput("groff -man -Tutf8 -P-cbou " +
                                 ShellQuote(page) + " 2> /dev/null");
  EXPECT_NE(text.find("EXIT STATUS"), std::string::npos);
}

TEST(Docs, InstallPutsBinaryManualPageAndManualIntoPrefix) {
  if (!HaveCommand("cmake")) GTEST_SKIP() << "cmake is not on the path";
  fs::path build = fs::path(KORVATH_BINARY).parent_path();
  while (!build.empty() && !fs::exists(build / "cmake_install.cmake"))
    build = build == build.parent_path() ? fs::path() : build.parent_path();
  ASSERT_FALSE(build.empty()) << "no build tree above " << KORVATH_BINARY;
  ScopedTempDir prefix(false);
  ASSERT_EQ(Shell("cmake --install " + ShellQuote(build.string()) +
                  " --prefix " + ShellQuote(prefix.path()) + " > /dev/null"),
            0);
  EXPECT_TRUE(FileExists(prefix.Path("bin/korvath")));
  EXPECT_EQ(ReadFile(prefix.Path("share/man/man1/korvath.1")),
            ReadFile(SourcePath("docs/korvath.1")));
  EXPECT_EQ(ReadFile(prefix.Path("share/doc/korvath/korvath.doc")),
            ReadFile(SourcePath("docs/korvath.doc")));
}

}  // namespace
