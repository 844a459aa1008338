// The fixed buffer sizes that texts of the log and of the command line are
// kept in, shared by the pass, the statistics and the reports. Each counts
// the terminator.
#ifndef KORVATH_BASE_CAPACITIES_H_
#define KORVATH_BASE_CAPACITIES_H_

#include <cstddef>

constexpr size_t kDateMax = 10;        // "08 Mar" and room
constexpr size_t kTimeMax = 12;        // "hh:mm:ss" and room
constexpr size_t kAddressMax = 20;     // 19 characters and the terminator
constexpr size_t kFileNameMax = 16;    // 15 characters and the terminator
constexpr size_t kPathMax = 260;       // 259 characters and the terminator
constexpr size_t kOnlineTextMax = 16;  // 15 characters and the terminator
constexpr size_t kFileTypeFilterMax = 6;  // 5 letters and the terminator
constexpr size_t kFirstDayMax = 9;        // dd/mm/yy and the terminator
// A report line formatted whole before it is written.
constexpr size_t kLineBufferSize = 4096;

#endif  // KORVATH_BASE_CAPACITIES_H_
