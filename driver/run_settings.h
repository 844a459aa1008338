// Run settings, the four streams and the fixed texts of the tool. Set while
// the command line is read, read by every later step of the run.
#ifndef KORVATH_DRIVER_RUN_SETTINGS_H_
#define KORVATH_DRIVER_RUN_SETTINGS_H_

#include <cstddef>
#include <string>

struct PlatFile;

// Paths are kept whole, of any length, in the case they were typed; empty
// means the option was not given.
extern std::string InputPath;        // the log: the first argument
extern std::string FilesListPath;    // /o:
extern std::string SummaryPath;      // /s:
extern std::string LanguagePath;     // /l:
extern std::string InfoPath;         // /i:
extern std::string AddressListPath;  // /p:

constexpr size_t kFileTypeFilterMax = 6;  // 5 letters and the terminator
constexpr size_t kFirstDayMax = 9;        // dd/mm/yy and the terminator
extern char FileTypeFilter[kFileTypeFilterMax];  // default "NATRF"
extern char FirstDay[kFirstDayMax];              // default "??/??/??"

// Null while not open.
extern PlatFile* LogStream;
extern PlatFile* FilesListStream;
extern PlatFile* SummaryStream;
extern PlatFile* InfoStream;

extern const char ProgramTitle[];    // "Brindle file traffic analyzer"
extern const char ProgramVersion[];  // "0.05b4"
extern const char ProgramNotice[];
extern const char BuildDate[];       // "Mmm dd yyyy", as the compiler gives it
extern const char BuildTime[];       // "hh:mm:ss"

// Holds when the summary or the info stream is open or the personal list has
// an entry; evaluated afresh at every call.
bool StatisticsWanted();

// Sets every setting to its initial value and every stream to null (streams
// that are open are not closed: call CloseStreams first).
void ResetRunSettings();

// Reads arguments 1 .. argc-1 into the settings: the first is the log path,
// the others are options, a filter or the first day.
void ReadCommandLine(int argc, char** argv);

// Opens the log shared and creates the report files that were asked for.
// True when all are open; false after "Can't open %s\n" was printed.
bool OpenStreams();

// Closes every open stream and sets it to null.
void CloseStreams();

#endif  // KORVATH_DRIVER_RUN_SETTINGS_H_
