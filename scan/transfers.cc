// STUB
#include "scan/transfers.h"
FileCategory CategoryOfFile(char*) { return 'F'; }
void RecordPlainTransfer(std::string_view, const char*, char*, Direction, const char*, const char*, const char*) {}
void RecordBatchTransfer(std::string_view, const char*, char*, Direction, const char*, const char*, int64_t, const char*, const char*) {}
void RecordTransfer(char*, const char*, const char*, const char*, Direction, char*, int64_t, int32_t) {}
