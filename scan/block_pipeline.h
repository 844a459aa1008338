// The log blocks read and analysed ahead on worker threads and taken by the
// calling thread one by one in the order of the log; while the block it
// takes next is not ready, the calling thread reads and analyses blocks
// ahead as well. Reading stays in order (one thread at a time reads); what
// is taken, and in which order, is the same for any number of workers.
#ifndef KORVATH_SCAN_BLOCK_PIPELINE_H_
#define KORVATH_SCAN_BLOCK_PIPELINE_H_

#include <cstddef>
#include <functional>

#include "scan/log_blocks.h"

// Reads every block of reader, analyses it (AnalyseLogBlock with
// everyTimedLine) and calls take for it, in order. With no workers all of it
// runs on the calling thread.
void RunBlockPipeline(LogBlockReader* reader, size_t workers,
                      bool everyTimedLine,
                      const std::function<void(const LogBlock&)>& take);

// The workers a run uses: one for each processor the process may run on, at
// most kPipelineWorkersMax, none where there is one.
constexpr size_t kPipelineWorkersMax = 8;
size_t DefaultPipelineWorkers();

#endif  // KORVATH_SCAN_BLOCK_PIPELINE_H_
