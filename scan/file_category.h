// The category of a transferred file, by its name.
#ifndef KORVATH_SCAN_FILE_CATEGORY_H_
#define KORVATH_SCAN_FILE_CATEGORY_H_

#include "base/capacities.h"
#include "stats/traffic.h"

// Upper-cases name (terminated within its buffer; the bytes after the
// terminator are left as they are) in place and gives its category
// letter: by the extension of exactly three characters after the first
// dot, 'F' without one.
FileCategory CategoryOfFile(char (&name)[kFileNameMax]);
// The same for the kFileNameMax bytes at name, a text terminated within
// them, left as they are: upper gets them, those before the terminator
// upper-cased (upper may be name).
FileCategory CategoryOfFileInto(const char* name,
                                char (&upper)[kFileNameMax]);

#endif  // KORVATH_SCAN_FILE_CATEGORY_H_
