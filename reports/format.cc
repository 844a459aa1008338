// STUB
#include "reports/format.h"
void FormatFixed(double, int, char* out, size_t) { out[0] = 0; }
char* FormatSize(char* out, uint64_t) { out[0] = 0; return out; }
void WriteFileCategoriesLine(const char*, size_t, PlatFile*) {}
