// The category of a transferred file, by its name.
#ifndef KORVATH_SCAN_FILE_CATEGORY_H_
#define KORVATH_SCAN_FILE_CATEGORY_H_

#include "stats/traffic.h"

// Upper-cases name in place and gives its category letter: by the
// extension of exactly three characters after the first dot, 'F' without
// one.
FileCategory CategoryOfFile(char* name);

#endif  // KORVATH_SCAN_FILE_CATEGORY_H_
