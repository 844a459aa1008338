// The counting of each transfer into its address's record and the files-list
// totals, and the files-list row. During the log pass a thread of its own
// does this, in the order the transfers come, so that the pass only hands
// each one over; at other times a transfer is recorded at once.
#ifndef KORVATH_SCAN_TRANSFER_RECORDER_H_
#define KORVATH_SCAN_TRANSFER_RECORDER_H_

#include <cstddef>
#include <cstdint>

#include "scan/line_scan.h"
#include "scan/log_pass.h"
#include "scan/transfers.h"
#include "stats/addr_stats.h"
#include "stats/traffic.h"

// The fields of one row; the texts are cut to their buffers.
struct FileRow {
  char date[kDateMax];  // "08 Mar"
  char time[kTimeMax];  // "12:34:56"
  char address[kAddressMax];
  char name[kFileNameMax];
  Direction direction;
  int64_t size;
  int32_t cps;
};

// Fills a row from its fields, written in place: a row returned and copied
// would be read back in wide loads from the narrow stores that made it,
// which the processor can't forward.
void FillFileRow(FileRow* row, const TransferTexts& texts, Direction direction,
                 int64_t size, int32_t cps);

// One transfer to record. Its size is a multiple of 16 bytes, so that it
// is copied into a batch in 16-byte stores.
struct alignas(16) TransferRecord {
  AddrStats* stats;       // the record it counts in; null: none
  FileCategory category;  // of its file
  bool listed;            // the category is in the files-list filter
  FileRow row;            // its fields
};

// Records the transfer: its cell of stats, and when it is listed the
// files-list totals and, with Settings.filesListStream open, the row. Done by the
// recorder thread while one runs.
void PutTransferRecord(const TransferRecord& record);

// Starts the recorder thread (threaded) or lets transfers be recorded at
// once.
void StartTransferRecorder(bool threaded);
// Records every transfer handed over and stops the recorder thread.
void FinishTransferRecorder();

#endif  // KORVATH_SCAN_TRANSFER_RECORDER_H_
