// Traffic per day and per hour of the day, counted during the log pass: the
// figures of the daily table and the HTML page. A session and every transfer
// of it count in the day and the hour in which the session started.
#ifndef KORVATH_STATS_DAY_STATS_H_
#define KORVATH_STATS_DAY_STATS_H_

#include <cstdint>
#include <map>

#include "stats/addr_stats.h"
#include "stats/traffic.h"

// The months as the log's dates write them.
inline constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                                "May", "Jun", "Jul", "Aug",
                                                "Sep", "Oct", "Nov", "Dec"};

// The day of a session that started before the log gave any date.
constexpr int64_t kUndatedDay = INT64_MIN;
constexpr int kHoursPerDay = 24;

struct DayFigures {
  int64_t day;                        // days since 1 Jan 1970, or kUndatedDay
  int32_t sessions;                   // ended sessions that started on the day
  int32_t abortedSessions;            // of them aborted
  int64_t bytes[2 * kCategoryCount];  // N in, N out, A in, ... F out
};

struct HourFigures {
  int32_t sessions;         // ended sessions that started in the hour
  int32_t abortedSessions;  // of them aborted
  int64_t inBytes;          // received in those sessions
  int64_t outBytes;         // sent in them
};

// The figures of the run; days in ascending order, one entry per day that
// saw a session start, so memory grows with the days, not with the log. A
// map, so that a day that comes out of order (hostile logs: any number of
// them) costs a lookup, not a move of every later day.
struct DayStatsRecord {
  std::map<int64_t, DayFigures> days;
  HourFigures hours[kHoursPerDay];
  // The figures of the open session's day and hour; null: none or not
  // known.
  DayFigures* openDay;
  HourFigures* openHour;
};
extern DayStatsRecord DayStats;

// No days, zero hours, no open session.
void ResetDayStats();

// A session starts on a day (kUndatedDay when the log gave no date) in an
// hour 0..23 (-1: not known, counted in no hour). False when memory for a
// new day ran out: the session then counts in no day.
// Inline: the pass calls it for every address line, and the day is
// nearly always the one before (logs run forward).
bool OpenDaySession(int64_t day);  // the figures of a day not open before
inline bool StartDaySession(int64_t day, int hour) {
  DayStats.openHour =
      hour >= 0 && hour < kHoursPerDay ? &DayStats.hours[hour] : nullptr;
  if (DayStats.openDay != nullptr && DayStats.openDay->day == day) return true;
  return OpenDaySession(day);
}
// The open session ended; counted in its day and hour.
void CountDaySession(bool completed);
// A transfer of the open session; counted in its day and hour. Inline: the
// pass calls it for every transfer.
inline void CountDayTransfer(Direction direction, FileCategory category,
                             int64_t size) {
  const int cell = TrafficCellIndex(category, direction);
  if (cell < 0) return;
  if (DayStats.openDay != nullptr) {
    int64_t& bytes = DayStats.openDay->bytes[cell];
    bytes = AddBytes(bytes, size);
  }
  if (DayStats.openHour != nullptr) {
    int64_t& bytes = direction == Direction::kInbound
                         ? DayStats.openHour->inBytes
                         : DayStats.openHour->outBytes;
    bytes = AddBytes(bytes, size);
  }
}

// The calendar date of a day since 1 Jan 1970.
struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};
CivilDate CivilOfDay(int64_t day);

#endif  // KORVATH_STATS_DAY_STATS_H_
