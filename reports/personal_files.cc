// STUB
#include "reports/personal_files.h"
void WritePersonalRow(const char*, const char*, const char*, Direction, const char*, int64_t, int32_t, FileCategory, char*) {}
PlatFile* OpenPersonalBlock(const char*) { return nullptr; }
PlatFile* OpenPersonalFile(PersonalEntry*) { return nullptr; }
void FinishPersonalFiles() {}
