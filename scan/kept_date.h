// A value worked out from the current date text and its year, worked out
// again only when the text's bytes or the year change: the date changes
// once a day of log, and the lines that need such a value come thousands a
// day.
#ifndef KORVATH_SCAN_KEPT_DATE_H_
#define KORVATH_SCAN_KEPT_DATE_H_

#include <cstdint>
#include <cstring>

#include "base/capacities.h"

template <typename Value, Value (*kWorkOut)(const char* date, int32_t year)>
class KeptOfDate {
 public:
  // kWorkOut of date and year, the kept one when they are those of the
  // last call. The whole buffer is compared, the bytes after the text too:
  // a change there only works the value out again.
  const Value& Of(const char (&date)[kDateMax], int32_t year) {
    static_assert(kDateMax == sizeof(uint64_t) + sizeof(uint16_t));
    uint64_t head;
    uint16_t tail;
    std::memcpy(&head, date, sizeof head);
    std::memcpy(&tail, date + sizeof head, sizeof tail);
    if (!made_ || head_ != head || tail_ != tail || year_ != year) {
      value_ = kWorkOut(date, year);
      made_ = true;
      head_ = head;
      tail_ = tail;
      year_ = year;
    }
    return value_;
  }

 private:
  bool made_ = false;
  uint64_t head_ = 0;  // the date buffer's first eight bytes
  uint16_t tail_ = 0;  // and its last two
  int32_t year_ = 0;
  Value value_{};
};

#endif  // KORVATH_SCAN_KEPT_DATE_H_
