// The log's bytes as UTF-8 for the JSON and CSV reports: a table of the
// DOS code page that --codepage names, made once through the platform's
// converter, and the escaped forms those two formats need. The text reports
// keep the log's bytes.
#ifndef KORVATH_REPORTS_UTF8_TEXT_H_
#define KORVATH_REPORTS_UTF8_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of UTF-8 that one byte of a DOS code page can give: its characters
// all lie in the first 64K code points.
constexpr size_t kUtf8PerByteMax = 3;

// Makes the table of codePage. False when the system knows no such code
// page; the table is then left as it was.
bool PrepareCodePage(int codePage);
// Back to the table of code page 437, made on its first use.
void ResetCodePage();

// Appends the UTF-8 of bytes.
void AppendUtf8(std::string* out, std::string_view bytes);
// Writes the UTF-8 of bytes at `at` and gives the end; the caller has room
// for kUtf8PerByteMax bytes per byte.
char* PutUtf8(char* at, std::string_view bytes);

// Appends bytes as a JSON string: quoted, decoded, with '"', '\' and the
// control characters escaped.
void AppendJsonString(std::string* out, std::string_view bytes);

// Room for a CSV field of size bytes: each byte decoded, a quote doubled,
// and the two quotes around it.
constexpr size_t CsvFieldRoom(size_t size) {
  return 2 * kUtf8PerByteMax * size + 2;
}
// Writes bytes as a CSV field (quoted when it holds a comma, a quote, CR or
// LF, a quote doubled) and gives the end.
char* PutCsvField(char* at, std::string_view bytes);
// Whether the bytes below 0x80 of the code page in use are their ASCII
// characters (they are in every DOS code page): such bytes other than the
// comma, the quote, CR and LF then stand in a CSV field as they are.
bool CodePageKeepsAscii();

#endif  // KORVATH_REPORTS_UTF8_TEXT_H_
