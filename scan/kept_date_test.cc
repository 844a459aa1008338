// Tests of the value kept for the current date: it follows every change of
// the date text and of the year, and is not worked out again otherwise.
#include "scan/kept_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int WorkedOut = 0;

// A value that tells the text and year apart: the first two characters and
// the year.
int64_t ValueOf(const char* date, int32_t year) {
  ++WorkedOut;
  return (date[0] * 256 + date[1]) * 10000 + year;
}

TEST(KeptOfDate, FollowsTheTextAndTheYear) {
  KeptOfDate<int64_t, ValueOf> kept;
  struct Step {
    const char* date;
    int32_t year;
    bool worksOut;
  } const kSteps[] = {
      {"08 Mar", 2002, true},   // the first call
      {"08 Mar", 2002, false},  // the same day again
      {"09 Mar", 2002, true},   // the next day
      {"09 Mar", 2003, true},   // the same text in another year
      {"09 Mar", 2003, false},
      {"09 Ma", 2003, true},    // a change in the last bytes of the buffer
      {"", 2003, true},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(std::string(step.date) + " " + std::to_string(step.year));
    char date[kDateMax] = {};
    std::strcpy(date, step.date);
    const int before = WorkedOut;
    EXPECT_EQ(kept.Of(date, step.year), ValueOf(date, step.year));
    --WorkedOut;  // the call of the check itself
    EXPECT_EQ(WorkedOut - before, step.worksOut ? 1 : 0);
  }
}

}  // namespace
