// The frame of the files list: heading with its placeholder line, footer with
// totals and averages, and the period line written over the placeholder.
#ifndef KORVATH_REPORTS_FILES_LIST_H_
#define KORVATH_REPORTS_FILES_LIST_H_

struct PlatFile;

// Each writes to stream, an open files list; the callers write the frame
// only when the category filter is not empty. The heading names the
// categories of filter; the footer gives FileTotals; the period line, written
// over the placeholder at the start, gives ReportPeriod.
void WriteFilesListHeading(PlatFile* stream, const char* filter);
void WriteFilesListFooter(PlatFile* stream);
void WriteFilesListPeriod(PlatFile* stream);

#endif  // KORVATH_REPORTS_FILES_LIST_H_
