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

// The workers a run uses: one for each processor the process may run on but
// one, at most kPipelineWorkersMax, none where there is one. Six ran a 1 GB log on
// 15 processors as fast as eight (0.35 s, medians of 7 runs by turns, with
// twelve blocks in the ring for either), for two threads' stacks less.
constexpr size_t kPipelineWorkersMax = 6;
size_t DefaultPipelineWorkers();

#endif  // KORVATH_SCAN_BLOCK_PIPELINE_H_
