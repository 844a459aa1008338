// Run settings, the reading of the command line and the report streams.
#include "driver/run_settings.h"

#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "stats/personal_list.h"

std::string InputPath;
std::string FilesListPath;
std::string SummaryPath;
std::string LanguagePath;
std::string InfoPath;
std::string AddressListPath;
char FileTypeFilter[kFileTypeFilterMax] = "NATRF";
char FirstDay[kFirstDayMax] = "??/??/??";

PlatFile* LogStream = nullptr;
PlatFile* FilesListStream = nullptr;
PlatFile* SummaryStream = nullptr;
PlatFile* InfoStream = nullptr;

const char ProgramTitle[] = "Brindle file traffic analyzer";
const char ProgramVersion[] = "0.05b4";
const char ProgramNotice[] =
    "Freeware. Written by the KORVATH developers; use it at your own risk.";
const char BuildDate[] = __DATE__;
const char BuildTime[] = __TIME__;

namespace {

// Copies at most max characters of text into a terminated buffer of
// max + 1 bytes.
void CopyCut(char* out, std::string_view text, size_t max) {
  size_t size = text.size() < max ? text.size() : max;
  std::memcpy(out, text.data(), size);
  out[size] = '\0';
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// "Can't open %s\n", the path written whole.
void ReportCantOpen(const std::string& path) {
  PlatConsoleWrite("Can't open ");
  PlatConsoleWrite(path);
  PlatConsoleWrite("\n");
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

bool StatisticsWanted() {
  return SummaryStream != nullptr || InfoStream != nullptr ||
         PersonalList != nullptr;
}

void ResetRunSettings() {
  InputPath.clear();
  FilesListPath.clear();
  SummaryPath.clear();
  LanguagePath.clear();
  InfoPath.clear();
  AddressListPath.clear();
  std::strcpy(FileTypeFilter, "NATRF");
  std::strcpy(FirstDay, "??/??/??");
  LogStream = nullptr;
  FilesListStream = nullptr;
  SummaryStream = nullptr;
  InfoStream = nullptr;
}

void ReadCommandLine(int argc, char** argv) {
  if (argc < 2) return;
  InputPath = argv[1];
  struct PathOption {
    const char* prefix;
    std::string* path;
  };
  const PathOption kPathOptions[] = {
      {"/O:", &FilesListPath}, {"/S:", &SummaryPath},
      {"/L:", &LanguagePath},  {"/I:", &InfoPath},
      {"/P:", &AddressListPath},
  };
  for (int i = 2; i < argc; ++i) {
    std::string_view typed = argv[i];
    // Option letters, filter letters and the first day are upper-cased;
    // the paths behind the options keep the case in which they were typed,
    // so that a file system that tells the cases apart gets the named file.
    std::string upper = UpperCase(typed);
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
      CopyCut(FileTypeFilter, std::string_view(upper).substr(1),
              kFileTypeFilterMax - 1);
    }
    if (upper.size() >= 6 && upper[2] == '/' && upper[5] == '/') {
      CopyCut(FirstDay, upper, kFirstDayMax - 1);
    }
  }
}

bool OpenStreams() {
  LogStream = PlatOpenShared(InputPath.c_str());
  if (LogStream == nullptr) {
    ReportCantOpen(InputPath);
    return false;
  }
  // Reports are created (emptied) as they are opened, in this order; when
  // one fails, those before it stay empty, as a rerun would make them anew.
  return CreateReport(FilesListPath, &FilesListStream) &&
         CreateReport(SummaryPath, &SummaryStream) &&
         CreateReport(InfoPath, &InfoStream);
}

void CloseStreams() {
  for (PlatFile** stream :
       {&LogStream, &FilesListStream, &SummaryStream, &InfoStream}) {
    PlatClose(*stream);
    *stream = nullptr;
  }
}
