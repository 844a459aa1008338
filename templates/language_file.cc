// STUB
#include "templates/language_file.h"
bool OpenLanguageFile(LanguageFile*) { return false; }
void ReadLanguageMessages(LanguageFile*) {}
void CloseLanguageFile(LanguageFile*) {}
bool LoadLanguageFile() { return false; }
