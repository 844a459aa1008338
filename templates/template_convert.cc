// STUB
#include "templates/template_convert.h"
void DerivePrefixes() {}
void ConvertTemplates() {}
bool InsertChar(char*, size_t, size_t, char) { return false; }
