// The traffic-by-categories block of one address record, written to the
// traffic summary and into the personal file of a listed address.
#ifndef KORVATH_REPORTS_CATEGORY_BLOCK_H_
#define KORVATH_REPORTS_CATEGORY_BLOCK_H_

#include <cstdint>

struct AddrStats;

// Writes the block of record with base seconds as the percentage base, to
// SummaryStream when open, and when personalCopy holds also to the stream
// OpenPersonalBlock gives for the record's address.
void WriteCategoryBlock(const AddrStats& record, int64_t base,
                        bool personalCopy);

#endif  // KORVATH_REPORTS_CATEGORY_BLOCK_H_
