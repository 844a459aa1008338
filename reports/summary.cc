// STUB
#include "reports/summary.h"
void WriteSummaryReports() {}
void WriteShortInfoRow(const AddrStats&) {}
