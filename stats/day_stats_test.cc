/*
 * Checks how sessions and transfer bytes are counted per day and hour, and how log dates and times
 * turn into day numbers and hours. The counting tests share the global DayStats, so each resets it
 * first; otherwise days and open pointers of an earlier test would carry over. They then start a
 * session, count its transfers and end it, and read the figures straight from the record. The date
 * test sends each date through DayOfDate and back through CivilOfDay.
 */
#include "stats/day_stats.h"

#include <gtest/gtest.h>

#include "scan/log_time.h"
#include "stats/addr_stats.h"

namespace {

TEST(DayStats, SessionAndItsTransfersCountInTheDayAndHourItStarted) {
  ResetDayStats();
  const int64_t day = DayOfDate("08 Mar", 2002);
  ASSERT_TRUE(StartDaySession(day, 23));
  CountDayTransfer(Direction::kInbound, 'N', 1000);
  // Past midnight, still the same session.
  CountDayTransfer(Direction::kOutbound, 'F', 5000);
  CountDaySession(false);
  ASSERT_EQ(DayStats.days.size(), 1u);
  const DayFigures& figures = DayStats.days.begin()->second;
  EXPECT_EQ(figures.day, day);
  EXPECT_EQ(figures.sessions, 1);
  EXPECT_EQ(figures.abortedSessions, 1);
  EXPECT_EQ(figures.bytes[TrafficCellIndex('N', Direction::kInbound)], 1000);
  EXPECT_EQ(figures.bytes[TrafficCellIndex('F', Direction::kOutbound)], 5000);
  EXPECT_EQ(DayStats.hours[23].sessions, 1);
  EXPECT_EQ(DayStats.hours[23].inBytes, 1000);
  EXPECT_EQ(DayStats.hours[23].outBytes, 5000);
  EXPECT_EQ(DayStats.hours[0].sessions, 0);
}

TEST(DayStats, DaysStayInOrderWhenTheLogsComeOutOfOrder) {
  ResetDayStats();
  // No day follows itself, so each start goes through OpenDaySession; 12 and 10 come back later
  // and must find their old entries.
  const int64_t kDays[] = {10, 12, 11, kUndatedDay, 12, 10};
  for (int64_t day : kDays) {
    ASSERT_TRUE(StartDaySession(day, 5));
    CountDaySession(true);
  }
  ASSERT_EQ(DayStats.days.size(), 4u);
  // kUndatedDay is INT64_MIN, the smallest key, so it sorts before every real day.
  const int64_t kOrder[] = {kUndatedDay, 10, 11, 12};
  const int32_t kSessions[] = {1, 2, 1, 2};
  size_t i = 0;
  for (const auto& [key, figures] : DayStats.days) {
    EXPECT_EQ(figures.day, kOrder[i]);
    EXPECT_EQ(figures.sessions, kSessions[i]);
    ++i;
  }
  EXPECT_EQ(DayStats.hours[5].sessions, 6);
}

TEST(DayStats, AnUnknownHourCountsInTheDayOnly) {
  ResetDayStats();
  // Hour -1 leaves openHour null while openDay is set, so the counting calls skip only the hour.
  ASSERT_TRUE(StartDaySession(3, -1));
  CountDayTransfer(Direction::kInbound, 'A', 7);
  CountDaySession(true);
  EXPECT_EQ(DayStats.days.begin()->second.sessions, 1);
  for (const HourFigures& hour : DayStats.hours) {
    EXPECT_EQ(hour.sessions, 0);
    EXPECT_EQ(hour.inBytes, 0);
  }
}

TEST(DayStats, NothingCountsBeforeASessionStarts) {
  ResetDayStats();
  // After the reset both open pointers are null, so neither call has anywhere to count and no day
  // entry is made.
  CountDayTransfer(Direction::kInbound, 'A', 7);
  CountDaySession(true);
  EXPECT_TRUE(DayStats.days.empty());
  EXPECT_EQ(DayStats.hours[0].sessions, 0);
}

TEST(DayStats, CivilDateOfTheDayOfADate) {
  struct Case {
    const char* date;
    int32_t year;
    int month;
  } const kCases[] = {
      {"01 Jan", 1970, 1},   // day 0
      {"31 Dec", 1969, 12},  // before it
      {"29 Feb", 2000, 2},   // leap day of a century divisible by 400
      {"01 Mar", 1900, 3},   // 1900 has no leap day
      {"31 Dec", 2089, 12},
      {"15 Jun", 9999999, 6},  // the longest year a date line gives
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.date);
    // January and February are the cases where CivilOfDay must add 1 to its March-based year.
    CivilDate civil = CivilOfDay(DayOfDate(c.date, c.year));
    EXPECT_EQ(civil.year, c.year);
    EXPECT_EQ(civil.month, c.month);
    // The expected day is read from the two leading digits: "29 Feb" gives 2 * 10 + 9 = 29.
    EXPECT_EQ(civil.day, (c.date[0] - '0') * 10 + (c.date[1] - '0'));
  }
  EXPECT_EQ(DayOfDate("?? ???", 2002), kUndatedDay);
}

TEST(DayStats, HourOfTimeStamp) {
  struct Case {
    const char* time;
    int hour;
  } const kCases[] = {
      {"00:00:00", 0},  {"23:59:59", 23}, {"09:15", 9},
      {"12", 12},       {"24:00:00", -1},  // no such hour
      {"7:00:00", -1},                     // the mailer writes two digits
      {"??:??:??", -1},  // the time before the first timed line
      {"1a:00:00", -1}, {"", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(HourOfTime(c.time), c.hour);
  }
}

}  // namespace
