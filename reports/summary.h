// The traffic summary (/s:) and the short traffic info (/i:), written in one
// walk over the address statistics after the log pass.
#ifndef KORVATH_REPORTS_SUMMARY_H_
#define KORVATH_REPORTS_SUMMARY_H_

struct AddrStats;

// The walk with its console progress, headers, rows, blocks and overall
// sections. Nothing at all when there is no address record.
void WriteSummaryReports();
// One short-info row of record to Settings.infoStream.
void WriteShortInfoRow(const AddrStats& record);

#endif  // KORVATH_REPORTS_SUMMARY_H_
