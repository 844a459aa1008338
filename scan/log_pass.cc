// STUB
#include "scan/log_pass.h"
ReportPeriodRecord ReportPeriod;
FileTotalsRecord FileTotals;
char ReportLine[kLineBufferSize];
void ResetLogPass() {}
void ScanLog() {}
void AdvanceDate(char*, int32_t*) {}
bool PadDay(char*) { return false; }
int MonthOfDate(const char*) { return -1; }
int64_t SecondsOfDateTime(const char*, const char*, int32_t) { return 0; }
