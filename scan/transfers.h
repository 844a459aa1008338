// Recording of one file transfer: its address's counters, the files-list
// totals and row, and the hand-over to the personal files.
#ifndef KORVATH_SCAN_TRANSFERS_H_
#define KORVATH_SCAN_TRANSFERS_H_

#include <cstdint>

#include "reports/files_list_row.h"
#include "stats/addr_stats.h"
#include "stats/traffic.h"

// Records a transfer whose texts are kept in their buffers and whose name
// (upper case) has the category CategoryOfFile gave: the cell of
// CurrentStats when statistics are wanted; when the filter lists the
// category, the files-list totals and, with the files list open, its row;
// the personal row when an address list is loaded. lineBuffer holds
// kLineBufferSize bytes. wholeAddress is the AddressTextOf the whole
// address, which the personal row goes by, when texts.address may be cut;
// null when texts.address is the whole text.
void RecordCategorisedTransfer(char* lineBuffer, const TransferTexts& texts,
                               Direction direction, int64_t size, int32_t cps,
                               FileCategory category,
                               const AddressText* wholeAddress = nullptr);
// The same with the rows made in ReportLine: six arguments, each passed in
// a register, so that the dispatcher's handlers end by jumping here.
void RecordTransfer(const TransferTexts& texts, Direction direction,
                    int64_t size, int32_t cps, FileCategory category,
                    const AddressText* wholeAddress);

#endif  // KORVATH_SCAN_TRANSFERS_H_
