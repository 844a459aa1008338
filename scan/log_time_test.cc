// Tests of the seconds of a clock text: the reading by hand gives what the
// template scanner gives for "%d:%d:%d", on texts that stop it anywhere.
#include "scan/log_time.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "templates/template_scan.h"

namespace {

TEST(ClockSeconds, AsTheScannerReadsThreeNumbers) {
  const char* cases[] = {
      "0:39:25", "12:00:01", " 1: 2:\t3", "+1:-2:+3", "1:2", "1:", "7",
      "",        "x",        "1 :2:3",    "1:x:3",    "1::3", "- 1:2:3",
      "4294967296:0:0",      "-99999999999999999999999:1:1", "2:03:04 more",
      // Near the usual "h:mm:ss": a third digit in any part, a second
      // colon or a letter after it, a part of none.
      "123:4:5", "1:234:5", "1:2:345", "12:34:56", "00:00:00", "1:2:3:",
      "01:02:03x", "9:59:5912", "1:2:", ":1:2", "1:2: 3", "1:02:3\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    int32_t parts[3] = {};
    const ScanField fields[] = {ScanInt(&parts[0]), ScanInt(&parts[1]),
                                ScanInt(&parts[2])};
    ScanTemplate(text, "%d:%d:%d", fields, 3);
    EXPECT_EQ(ClockSeconds(text),
              int64_t{parts[0]} * 3600 + int64_t{parts[1]} * 60 + parts[2]);
  }
}

}  // namespace
