// Traffic per day and per hour of the day.
#include "stats/day_stats.h"

#include <new>

DayStatsRecord DayStats;

namespace {

void AddOne(int32_t* count) { *count = AddCount(*count, 1); }

}  // namespace

void ResetDayStats() {
  DayStats.days.clear();
  for (HourFigures& hour : DayStats.hours) hour = HourFigures{};
  // openDay leads into a map entry that clear() has destroyed; left set, the next StartDaySession
  // would read it.
  DayStats.openDay = nullptr;
  DayStats.openHour = nullptr;
}

bool OpenDaySession(int64_t day) {
  try {
    // A day that comes back keeps its figures, as try_emplace changes no existing entry. Map
    // entries never move, so openDay stays valid while other days are added.
    auto entry = DayStats.days.try_emplace(day, DayFigures{day, 0, 0, {}});
    DayStats.openDay = &entry.first->second;
  } catch (const std::bad_alloc&) {
    // Otherwise this session's transfers would count in the day opened before.
    DayStats.openDay = nullptr;
    return false;
  }
  return true;
}

void CountDaySession(bool completed) {
  if (DayFigures* figures = DayStats.openDay) {
    AddOne(&figures->sessions);
    if (!completed) AddOne(&figures->abortedSessions);
  }
  if (HourFigures* hour = DayStats.openHour) {
    AddOne(&hour->sessions);
    if (!completed) AddOne(&hour->abortedSessions);
  }
}

// The inverse of the day count of the log pass (days from a civil date), for
// any day.
CivilDate CivilOfDay(int64_t day) {
  day += 719468;
  // Rounds down for negative days too: -1 gives -146097 / 146097 = -1, so dayOfEra is 146096, not
  // negative.
  const int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  const int64_t dayOfEra = day - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Years run from March, which puts the leap day last. Day 0 has dayOfYear 306: monthIndex 10, so
  // 1 January.
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
  CivilDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.month =
      static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}
