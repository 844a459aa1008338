// STUB
#include "templates/template_scan.h"
int ScanTemplate(std::string_view, const char*, const ScanField*, size_t) { return 0; }
