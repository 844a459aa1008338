// The reading of the command line and the opening and closing of the report
// streams.
#include "driver/command_line.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/platform.h"
#include "platform/run_failures.h"

namespace {

// "Can't open %s\n", the path written whole.
void ReportCantOpen(const std::string& path) {
  PlatReportFailure("Can't open ", path);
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

void ReadCommandLine(int argc, char** argv, RunSettings* settings) {
  if (argc < 2) return;
  settings->inputPath = argv[1];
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
    if (isPath) continue;
    if (upper[0] == '/') {
      CopyCut(settings->fileTypeFilter, kFileTypeFilterMax,
              std::string_view(upper).substr(1));
    }
    if (upper.size() >= 6 && upper[2] == '/' && upper[5] == '/') {
      CopyCut(settings->firstDay, kFirstDayMax, upper);
    }
  }
}

bool ReportsAsked(const RunSettings& settings) {
  return !settings.filesListPath.empty() || !settings.summaryPath.empty() ||
         !settings.infoPath.empty() || !settings.addressListPath.empty() ||
         !settings.jsonPath.empty() || !settings.csvPath.empty();
}

bool OpenStreams(RunSettings* settings) {
  settings->logStream = PlatOpenShared(settings->inputPath.c_str());
  if (settings->logStream == nullptr) {
    ReportCantOpen(settings->inputPath);
    return false;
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
  for (PlatFile** stream :
       {&settings->logStream, &settings->filesListStream,
        &settings->summaryStream, &settings->infoStream,
        &settings->jsonStream, &settings->csvStream}) {
    PlatClose(*stream);
    *stream = nullptr;
  }
}
