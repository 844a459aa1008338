// The counts of the log pass.
#include "stats/pass_counts.h"

PassCountsRecord PassCounts;

void ResetPassCounts() { PassCounts = PassCountsRecord{}; }
