// STUB
#include "scan/dispatcher.h"
DispatchState Session;
int64_t TotalOnlineTime = 0;
void ResetDispatcher() {}
void DispatchLogLine(std::string_view, char*, const char*, const char*) {}
void CountSessionEnd(bool) {}
void AddOnlineTime(const char*) {}
void ReadBatchStart(std::string_view, const char*, char*, int64_t*) {}
