// Text pieces of the HTML page: log bytes as escaped UTF-8, numbers and
// sizes, appended to the page being built.
#ifndef KORVATH_REPORTS_HTML_TEXT_H_
#define KORVATH_REPORTS_HTML_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

// Appends bytes from the log as UTF-8, decoded from the code page of
// --codepage (437 by default, the code page of the DOS systems the mailer
// runs on), with & < > " ' escaped and control characters as U+FFFD.
void AppendText(std::string* out, std::string_view bytes);
// The same for a name typed on the command line: kept as it is when it is
// valid UTF-8, as the system gave it; otherwise decoded as log bytes are.
void AppendName(std::string* out, std::string_view bytes);
// Appends printf-formatted text (no escaping: for the page's own texts).
void AppendFormat(std::string* out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Appends the decimal digits of a number, "-" before a negative one.
void AppendNumber(std::string* out, int64_t number);
// Appends a number in groups of three digits: "1 827 405", the groups
// parted by narrow no-break spaces.
void AppendGrouped(std::string* out, int64_t number);
// Appends a byte count as the text reports write it: "1023", "9.99K",
// "1.00M".
void AppendSize(std::string* out, int64_t bytes);
// Appends a clock text "h:mm:ss" of a count of seconds.
void AppendClock(std::string* out, int64_t seconds);

#endif  // KORVATH_REPORTS_HTML_TEXT_H_
