// The checks around the report files of a run.
#include "driver/report_files.h"

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/run_failures.h"
#include "settings/run_settings.h"

namespace {

// The files list's own stream while the list goes to a temporary file.
PlatFile* HeldFilesListTarget = nullptr;
std::string HeldFilesListName;

// Closes a report; "Can't write %s\n" when it was not written whole.
void CloseReport(PlatFile** stream, const std::string& path) {
  if (*stream == nullptr) return;
  if (!PlatClose(*stream)) PlatReportFailureOnOwnLine("Can't write ", path);
  *stream = nullptr;
}

// Copies the held files list to its stream and closes both.
void CloseHeldFilesList(RunSettings* settings) {
  PlatFile* target = HeldFilesListTarget;
  HeldFilesListTarget = nullptr;
  bool whole = PlatClose(settings->filesListStream) &&
               PlatCopyInto(target, HeldFilesListName.c_str());
  whole = PlatClose(target) && whole;
  settings->filesListStream = nullptr;
  PlatDelete(HeldFilesListName.c_str());
  HeldFilesListName.clear();
  if (!whole) PlatReportFailureOnOwnLine("Can't write ", settings->filesListPath);
}

}  // namespace

bool ReportPathsDistinct(const RunSettings& settings) {
  const std::string* const kReports[] = {
      &settings.filesListPath, &settings.summaryPath, &settings.infoPath,
      &settings.jsonPath,      &settings.csvPath,
      &settings.dailyPath,     &settings.htmlPath};
  // Every log ("-" is no file name), then the other inputs and the reports.
  std::vector<const std::string*> others;
  for (const std::string& log : settings.logPaths) {
    if (log != "-") others.push_back(&log);
  }
  for (const std::string* other :
       {&settings.languagePath, &settings.addressListPath,
        &settings.filesListPath, &settings.summaryPath, &settings.infoPath,
        &settings.jsonPath, &settings.dailyPath}) {
    others.push_back(other);
  }
  for (const std::string* report : kReports) {
    if (report->empty()) continue;
    for (const std::string* other : others) {
      // Each pair of reports is looked at once, the earlier one named last.
      if (other == report) break;
      if (other->empty() || !PlatSameFile(report->c_str(), other->c_str())) {
        continue;
      }
      PlatReportFailure("Can't write ", *report + ": the same file as " + *other);
      return false;
    }
  }
  return true;
}

bool HoldUnrewindableFilesList(RunSettings* settings) {
  PlatFile* stream = settings->filesListStream;
  if (stream == nullptr || PlatCanRewind(stream)) return true;
  PlatFile* held = PlatCreateTempText(
      (PlatFolderOf(settings->filesListPath) + "_ta").c_str(),
      &HeldFilesListName);
  if (held == nullptr) {
    PlatReportFailure("Can't write ", settings->filesListPath);
    return false;
  }
  HeldFilesListTarget = stream;
  settings->filesListStream = held;
  return true;
}

void CloseReports(RunSettings* settings) {
  if (HeldFilesListTarget != nullptr) CloseHeldFilesList(settings);
  CloseReport(&settings->filesListStream, settings->filesListPath);
  CloseReport(&settings->summaryStream, settings->summaryPath);
  CloseReport(&settings->infoStream, settings->infoPath);
  CloseReport(&settings->jsonStream, settings->jsonPath);
  CloseReport(&settings->csvStream, settings->csvPath);
}
