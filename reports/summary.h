// The traffic summary (/s:) and the short traffic info (/i:), written in one
// walk over the address statistics after the log pass.
#ifndef KORVATH_REPORTS_SUMMARY_H_
#define KORVATH_REPORTS_SUMMARY_H_

#include <cstdint>

#include "reports/category_block.h"
#include "stats/traffic.h"

struct AddrStats;
struct PlatFile;

// "%s from %s - %s to %s - %s\n" of the period under title, and the work
// time line.
void WritePeriodHeader(PlatFile* stream, const char* title,
                       const ClockParts& workTime);
// The walk with its console progress, headers, rows, blocks and overall
// sections, to Settings.summaryStream and Settings.infoStream where open
// and to the personal files. Nothing at all when there is no address
// record.
void WriteSummaryReports();
// One short-info row, sessions to total bytes, of a record's counts (bytes:
// one count per traffic cell, N in first) to info (nothing when it is null).
void WriteShortInfoRow(PlatFile* info, int32_t sessions,
                       int32_t abortedSessions,
                       const int64_t (&bytes)[2 * kCategoryCount]);
// The row of an address record.
void WriteShortInfoRow(PlatFile* info, const AddrStats& record);

#endif  // KORVATH_REPORTS_SUMMARY_H_
