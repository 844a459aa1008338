// Personal statistics files: rows during the log pass, the category block
// during the summary walk, period line, footer and the move to the listed
// name at the end of the run.
#ifndef KORVATH_REPORTS_PERSONAL_FILES_H_
#define KORVATH_REPORTS_PERSONAL_FILES_H_

#include <cstdint>

#include "stats/traffic.h"

struct AddressKey;
struct PersonalEntry;
struct PlatFile;

// The row of one recorded transfer into the personal file of its address,
// when the address is listed with the category.
void WritePersonalRow(const char* date, const char* time,
                      const AddressKey& address, Direction direction,
                      const char* name, int64_t size, int32_t cps,
                      FileCategory category, char* lineBuffer);
// The same for the whole text of the address.
void WritePersonalRow(const char* date, const char* time, const char* address,
                      Direction direction, const char* name, int64_t size,
                      int32_t cps, FileCategory category, char* lineBuffer);
// The personal stream of a listed address, positioned for appending, with
// the 48-hyphen line and an empty line written; null otherwise.
PlatFile* OpenPersonalBlock(const AddressKey& address);
// The same for the whole text of the address.
PlatFile* OpenPersonalBlock(const char* address);
// Ends the file of the stream that OpenPersonalBlock gave last (footer and
// period line) and closes it.
void ClosePersonalBlock(PlatFile* stream);
// The entry's personal file open at its end, created with its heading on
// first use, the rows held for it written; null on failure.
PlatFile* OpenPersonalFile(PersonalEntry* entry);
// Period line, footer and move to the listed name for every entry, with
// replace set (else every temporary file is deleted); empties PersonalList.
// A file that was not written whole replaces nothing: "Can't write %s\n".
void FinishPersonalFiles(bool replace);

#endif  // KORVATH_REPORTS_PERSONAL_FILES_H_
