// The reading of the command line and the opening and closing of the report
// streams.
#include "driver/command_line.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/log_input.h"
#include "platform/platform.h"
#include "platform/run_failures.h"
#include "scan/log_time.h"

namespace {

// "Can't open %s\n", the path written whole.
void ReportCantOpen(const std::string& path) {
  PlatReportFailure("Can't open ", path);
}

// "YYYY-MM-DD" as a DayKey, or kDayKeyNone when text is no such day.
int64_t DayKeyOf(std::string_view text) {
  constexpr std::string_view kForm = "dddd-dd-dd";
  if (text.size() != kForm.size()) return kDayKeyNone;
  for (size_t i = 0; i < kForm.size(); ++i) {
    if (kForm[i] == 'd' ? !IsAsciiDigit(text[i]) : text[i] != '-') {
      return kDayKeyNone;
    }
  }
  auto number = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  int year = number(0, 4);
  int month = number(5, 2);
  int day = number(8, 2);
  if (month < 1 || month > 12 || day < 1 ||
      day > DaysOfMonth(month - 1, year)) {
    return kDayKeyNone;
  }
  return DayKey(year, month, day);
}

// Reads "--from=" or "--to=" when typed is one; *ok false after the message
// when its day is none.
bool ReadDayOption(std::string_view typed, RunSettings* settings, bool* ok) {
  struct DayOption {
    std::string_view prefix;
    int64_t* day;
  };
  const DayOption kDayOptions[] = {{"--from=", &settings->fromDay},
                                   {"--to=", &settings->toDay}};
  for (const DayOption& option : kDayOptions) {
    if (typed.substr(0, option.prefix.size()) != option.prefix) continue;
    *option.day = DayKeyOf(typed.substr(option.prefix.size()));
    if (*option.day == kDayKeyNone) {
      PlatErrorWrite("Bad day in " + std::string(typed) +
                     ": give it as YYYY-MM-DD\n");
      *ok = false;
    }
    return true;
  }
  return false;
}

// A log opened for reading: shared, or standard input (once a run).
PlatFile* OpenLog(const std::string& path, bool* standardInputUsed) {
  if (path != "-") return PlatOpenShared(path.c_str());
  if (*standardInputUsed) return nullptr;
  *standardInputUsed = true;
  return PlatOpenStandardInput();
}

// Creates a report file when its path was given; false after the message.
bool CreateReport(const std::string& path, PlatFile** stream) {
  if (path.empty()) return true;
  *stream = PlatCreateText(path.c_str());
  if (*stream != nullptr) return true;
  ReportCantOpen(path);
  return false;
}

}  // namespace

bool ReadCommandLine(int argc, char** argv, RunSettings* settings) {
  if (argc < 2) return true;
  settings->logPaths.assign(1, argv[1]);
  bool ok = true;
  struct PathOption {
    const char* prefix;
    std::string* path;
  };
  const PathOption kPathOptions[] = {
      {"/O:", &settings->filesListPath}, {"/S:", &settings->summaryPath},
      {"/L:", &settings->languagePath},  {"/I:", &settings->infoPath},
      {"/P:", &settings->addressListPath},
  };
  for (int i = 2; i < argc; ++i) {
    std::string_view typed = argv[i];
    // Option letters, filter letters and the first day are upper-cased;
    // the paths behind the options keep the case in which they were typed,
    // so that a file system that tells the cases apart gets the named file.
    std::string upper(typed);
    UpperCaseInPlace(upper.data());
    bool isPath = false;
    for (const PathOption& option : kPathOptions) {
      if (upper.compare(0, 3, option.prefix) == 0) {
        *option.path = std::string(typed.substr(3));
        isPath = true;
        break;
      }
    }
    if (isPath || ReadDayOption(typed, settings, &ok)) continue;
    bool option = upper[0] == '/' || (upper[0] == '-' && upper != "-");
    bool firstDay = upper.size() >= 6 && upper[2] == '/' && upper[5] == '/';
    if (upper[0] == '/') {
      CopyCut(settings->fileTypeFilter, kFileTypeFilterMax,
              std::string_view(upper).substr(1));
    }
    if (firstDay) CopyCut(settings->firstDay, kFirstDayMax, upper);
    if (!option && !firstDay) settings->logPaths.emplace_back(typed);
  }
  if (settings->fromDay != kDayKeyNone && settings->toDay != kDayKeyNone &&
      settings->fromDay > settings->toDay) {
    PlatErrorWrite("The --from day is after the --to day\n");
    ok = false;
  }
  return ok;
}

bool ReportsAsked(const RunSettings& settings) {
  return !settings.filesListPath.empty() || !settings.summaryPath.empty() ||
         !settings.infoPath.empty() || !settings.addressListPath.empty() ||
         !settings.jsonPath.empty() || !settings.csvPath.empty() ||
         !settings.dailyPath.empty() || !settings.htmlPath.empty();
}

bool OpenStreams(RunSettings* settings) {
  // Every log is opened before any report is created, so that a log that
  // can't be opened leaves the reports of an earlier run as they are.
  bool standardInputUsed = false;
  for (const std::string& path : settings->logPaths) {
    PlatFile* file = OpenLog(path, &standardInputUsed);
    LogInput* input = file == nullptr ? nullptr : StartLogInput(file);
    if (input == nullptr) {
      ReportCantOpen(path);
      return false;
    }
    settings->logInputs.push_back(input);
  }
  // Reports are created (emptied) as they are opened, in this order; when
  // one fails, those before it stay empty, as a rerun would make them anew.
  return CreateReport(settings->filesListPath, &settings->filesListStream) &&
         CreateReport(settings->summaryPath, &settings->summaryStream) &&
         CreateReport(settings->infoPath, &settings->infoStream) &&
         CreateReport(settings->jsonPath, &settings->jsonStream) &&
         CreateReport(settings->csvPath, &settings->csvStream);
}

void CloseStreams(RunSettings* settings) {
  for (LogInput* input : settings->logInputs) CloseLogInput(input);
  settings->logInputs.clear();
  for (PlatFile** stream :
       {&settings->filesListStream, &settings->summaryStream,
        &settings->infoStream, &settings->jsonStream, &settings->csvStream}) {
    PlatClose(*stream);
    *stream = nullptr;
  }
}
