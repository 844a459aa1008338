// Values shared by the log scan, the address statistics and the reports: the
// file categories, the transfer directions and one counter cell.
#ifndef KORVATH_STATS_TRAFFIC_H_
#define KORVATH_STATS_TRAFFIC_H_

#include <cstdint>

// One letter per transferred file: N netmail, A ARCmail, T TIC files,
// R file requests, F other files.
using FileCategory = char;

// The categories in their fixed order, the order of the default filter.
constexpr char kAllCategories[] = "NATRF";
constexpr int kCategoryCount = 5;

// Inbound: received from the remote address ("=>"); outbound: sent to it
// ("<=").
enum class Direction { kInbound, kOutbound };

// The counter of one category in one direction.
struct TrafficCell {
  int32_t files = 0;     // number of transfers
  int64_t bytes = 0;     // sum of their sizes
  double seconds = 0.0;  // sum of size / CPS over the transfers with CPS != 0
};

// Adds two byte counts. Real sums never come near the 64-bit limit; hostile
// sizes wrap instead of overflowing.
inline int64_t AddBytes(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) +
                              static_cast<uint64_t>(b));
}

// Adds two counts of sessions or files; the sum stops at the 32-bit limits
// instead of overflowing.
inline int32_t AddCount(int32_t a, int32_t b) {
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

// The seconds a transfer adds to a cell: size / CPS, none with a CPS of 0.
inline double TransferSeconds(int64_t size, int32_t cps) {
  return cps != 0 ? static_cast<double>(size) / cps : 0.0;
}

// Adds one transfer to a cell, with its seconds from TransferSeconds (a
// caller that adds it to more than one cell works them out once); a CPS of
// 0 adds no seconds.
inline void AddToCell(TrafficCell* cell, int64_t size, int32_t cps,
                      double seconds) {
  cell->files += 1;
  cell->bytes = AddBytes(cell->bytes, size);
  if (cps != 0) cell->seconds += seconds;
}
inline void AddToCell(TrafficCell* cell, int64_t size, int32_t cps) {
  AddToCell(cell, size, cps, TransferSeconds(size, cps));
}

#endif  // KORVATH_STATS_TRAFFIC_H_
