// STUB
#include "scan/files_list.h"
// Each of these three calls returns at once, writing nothing and changing no state.
void WriteFilesListHeading() {}
void WriteFilesListFooter() {}
void WriteFilesListPeriod() {}
