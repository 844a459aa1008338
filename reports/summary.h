// The traffic summary (/s:) and the short traffic info (/i:), written in one
// walk over the address statistics after the log pass.
#ifndef KORVATH_REPORTS_SUMMARY_H_
#define KORVATH_REPORTS_SUMMARY_H_

struct AddrStats;
struct PlatFile;

// The walk with its console progress, headers, rows, blocks and overall
// sections, to Settings.summaryStream and Settings.infoStream where open
// and to the personal files. Nothing at all when there is no address
// record.
void WriteSummaryReports();
// One short-info row of record to info (nothing when it is null).
void WriteShortInfoRow(PlatFile* info, const AddrStats& record);

#endif  // KORVATH_REPORTS_SUMMARY_H_
