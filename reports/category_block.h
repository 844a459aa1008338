// The traffic-by-categories block of one address record, written to the
// traffic summary and into the personal file of a listed address.
#ifndef KORVATH_REPORTS_CATEGORY_BLOCK_H_
#define KORVATH_REPORTS_CATEGORY_BLOCK_H_

#include <cstdint>

struct AddrStats;
struct PlatFile;

// A count of seconds as hours, minutes and seconds, each part truncated
// toward zero and carrying the sign of the total (-3725 is -1, -2, -5).
struct ClockParts {
  int64_t hours;
  int32_t minutes;
  int32_t seconds;
};
ClockParts SplitSeconds(int64_t total);

// Writes the block of record with base seconds as the percentage base, to
// summary and to personal, each when it is not null (personal is closed
// after the block's last line).
void WriteCategoryBlockTo(PlatFile* summary, PlatFile* personal,
                          const AddrStats& record, int64_t base);
// The same, and when personalCopy holds to the stream OpenPersonalBlock
// gives for the record's address text. That text is the whole address only
// when it has fewer than 19 characters: the summary walk opens the stream of
// a record of the list by its key.
void WriteCategoryBlock(PlatFile* summary, const AddrStats& record,
                        int64_t base, bool personalCopy);

#endif  // KORVATH_REPORTS_CATEGORY_BLOCK_H_
