// The "--" options and the hints on standard error.
#include "driver/long_options.h"

#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "stats/pass_counts.h"
#include "stats/traffic.h"
#include "templates/template_table.h"

namespace {

// Each kind of hint is given at most once a run: several unknown options
// name the first, as one hint is enough to send the user to --help.
enum HintKind { kHintOption, kHintFilter, kHintNoSession, kHintKindCount };
bool HintGiven[kHintKindCount];

void Hint(HintKind kind, const std::string& text) {
  if (HintGiven[kind]) return;
  HintGiven[kind] = true;
  PlatErrorWrite(text + "\n");
}

// The value of "--name=value" when arg is that option; null otherwise.
const char* ValueOf(std::string_view arg, std::string_view name) {
  if (arg.size() <= name.size() || arg.compare(0, name.size(), name) != 0 ||
      arg[name.size()] != '=') {
    return nullptr;
  }
  return arg.data() + name.size() + 1;
}

// A code page is a number of one to five digits.
bool ReadCodePage(const char* text, int* codePage) {
  size_t length = std::strlen(text);
  if (length == 0 || length > 5) return false;
  int value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *codePage = value;
  return true;
}

// The "--name=FILE" options of the reports, and where each keeps its path.
struct ReportOption {
  std::string_view name;
  std::string RunSettings::*path;
};
const ReportOption kReportOptions[] = {
    {"--json", &RunSettings::jsonPath},
    {"--csv", &RunSettings::csvPath},
    {"--daily", &RunSettings::dailyPath},
    {"--html", &RunSettings::htmlPath},
};

// Takes arg when it is a report option with a path: true after the path is
// kept.
bool TakeReportPath(std::string_view arg, RunSettings* settings) {
  for (const ReportOption& option : kReportOptions) {
    const char* path = ValueOf(arg, option.name);
    if (path != nullptr && *path != '\0') {
      settings->*option.path = path;
      return true;
    }
  }
  return false;
}

// Whether name is an option that takes a value.
bool TakesValue(std::string_view name) {
  for (const ReportOption& option : kReportOptions) {
    if (name == option.name) return true;
  }
  return name == "--codepage";
}

// The path options of the old command line, by their letter.
bool IsPathLetter(char letter) {
  return letter != '\0' && std::strchr("OSILPosilp", letter) != nullptr;
}

char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

LongOptionsOutcome TakeLongOptions(int argc, char** argv,
                                   RunSettings* settings,
                                   std::vector<char*>* rest,
                                   std::string* problem) {
  rest->clear();
  if (argc > 0) rest->push_back(argv[0]);
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The days of --from and --to are read with the old options, so that
    // a day that is none is told in the same place as the others.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 ||
        arg.compare(0, 7, "--from=") == 0 || arg.compare(0, 5, "--to=") == 0) {
      rest->push_back(argv[i]);
      continue;
    }
    if (arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--quiet") {
      settings->quiet = true;
    } else if (TakeReportPath(arg, settings)) {
      continue;
    } else if (const char* page = ValueOf(arg, "--codepage")) {
      if (!ReadCodePage(page, &settings->codePage) && problem->empty()) {
        *problem = "Can't read code page " + std::string(page) + "\n";
      }
    } else if (std::string_view name = arg.substr(0, arg.find('='));
               TakesValue(name)) {
      // The option without its value, or with an empty one.
      if (problem->empty()) {
        *problem = "Option " + std::string(name) + " needs a value: " +
                   std::string(name) +
                   (name == "--codepage" ? "=N\n" : "=FILE\n");
      }
    } else {
      Hint(kHintOption, "unknown option " + std::string(arg) + "; see --help");
    }
  }
  if (help) return LongOptionsOutcome::kHelp;
  if (version) return LongOptionsOutcome::kVersion;
  return problem->empty() ? LongOptionsOutcome::kRun : LongOptionsOutcome::kBad;
}

void HintCommandLine(int argc, char** argv, const RunSettings& settings) {
  // The first argument is the log, whatever its name.
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    // "-" is standard input; the days of --from and --to are known.
    if (arg.empty() || arg[0] != '-' || arg == "-" ||
        arg.compare(0, 7, "--from=") == 0 || arg.compare(0, 5, "--to=") == 0) {
      continue;
    }
    std::string text = "unknown option " + std::string(arg);
    if (arg.size() >= 2 && IsPathLetter(arg[1])) {
      text += "; options are written /" + std::string(1, LowerCase(arg[1])) +
              ":FILE";
    } else {
      text += "; options begin with \"/\", see --help";
    }
    Hint(kHintOption, text);
  }
  size_t known = 0;
  size_t length = std::strlen(settings.fileTypeFilter);
  for (size_t i = 0; i < length; ++i) {
    if (std::strchr(kAllCategories, settings.fileTypeFilter[i]) != nullptr) ++known;
  }
  // An empty filter ("/") lists nothing on purpose.
  if (known == length) return;
  std::string text = "file-type filter \"" + std::string(settings.fileTypeFilter) + "\"";
  if (known != 0) {
    Hint(kHintFilter, text + " holds letters outside NATRF");
    return;
  }
  text += " holds no known category";
  if (IsPathLetter(settings.fileTypeFilter[0])) {
    text += "; did you mean /" + std::string(1, LowerCase(settings.fileTypeFilter[0])) +
            ":FILE?";
  }
  Hint(kHintFilter, text);
}

void HintAfterPass() {
  if (PassCounts.timedLines == 0 || PassCounts.recognised[TplAddress] != 0) {
    return;
  }
  Hint(kHintNoSession, "no session recognised in " +
                           std::to_string(PassCounts.timedLines) +
                           " timed lines; is the log written in another "
                           "language? see /l:");
}

void ResetHints() {
  for (bool& given : HintGiven) given = false;
}
