// The frame of the files list: heading with its placeholder line, footer with
// totals and averages, and the period line written over the placeholder.
#ifndef KORVATH_REPORTS_FILES_LIST_H_
#define KORVATH_REPORTS_FILES_LIST_H_

// Each writes to Settings.filesListStream; callers check that it is open and that
// Settings.fileTypeFilter is not empty.
void WriteFilesListHeading();
void WriteFilesListFooter();
void WriteFilesListPeriod();

#endif  // KORVATH_REPORTS_FILES_LIST_H_
