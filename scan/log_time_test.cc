// Tests of the seconds of a clock text: the reading by hand gives what the
// template scanner gives for "%d:%d:%d", on texts that stop it anywhere.
#include "scan/log_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/capacities.h"
#include "base/text.h"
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
      // The two usual lengths, with the bytes around their colons and
      // digits changed, and texts cut by the buffer.
      "9:59:59", "99:59:59", "0:00:00", "1:23:456", "12:34:567", "1:23:4",
      "12:3:45", "1:2:34", "12:34:5", "1;23:45", "12:34;56", "1:2a:45",
      "a1:23:45", "1:23:4/", "12:34:5/", "1:23:45:", "1:23:45 x", "12:34:56\t",
      "/:00:00", "1:/0:00", "1:00:0:", "12345678:12:34", "1:22:33444444444444",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    int32_t parts[3] = {};
    const ScanField fields[] = {ScanInt(&parts[0]), ScanInt(&parts[1]),
                                ScanInt(&parts[2])};
    ScanTemplate(text, "%d:%d:%d", fields, 3);
    const int64_t seconds =
        int64_t{parts[0]} * 3600 + int64_t{parts[1]} * 60 + parts[2];
    EXPECT_EQ(ClockSeconds(text), seconds);
    // The same text as the scan of a traffic line leaves it in its buffer,
    // cut and terminated, with bytes after the terminator that are no
    // digits and ones that are.
    for (char fill : {'\0', '7', ':'}) {
      char buffer[kAddressMax];
      std::memset(buffer, fill, sizeof buffer);
      CopyCut(buffer, kOnlineTextMax, text);
      int32_t cut[3] = {};
      const ScanField cutFields[] = {ScanInt(&cut[0]), ScanInt(&cut[1]),
                                     ScanInt(&cut[2])};
      ScanTemplate(buffer, "%d:%d:%d", cutFields, 3);
      EXPECT_EQ(ClockSecondsOfBuffer(buffer),
                int64_t{cut[0]} * 3600 + int64_t{cut[1]} * 60 + cut[2]);
    }
  }
}

}  // namespace
