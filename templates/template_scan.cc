// The scanner behind every template scan: the subset of standard formatted
// input that the templates use, over a length-delimited input, with bounded
// text outputs and numbers clamped to the range of their field.
#include "templates/template_scan.h"

#include <cstdint>
#include <string>

#include "templates/scan_reading.h"

using namespace scan_reading;

namespace {

bool IsTextKind(ScanKind kind) {
  return kind == ScanKind::kText || kind == ScanKind::kString ||
         kind == ScanKind::kView;
}

}  // namespace

int ScanTemplate(std::string_view input, const char* format,
                 const ScanField* fields, size_t fieldCount) {
  ScanInput in{input.data(), input.data() + input.size()};
  size_t stored = 0;
  const char* f = format;
  while (*f != '\0') {
    if (IsScanSpace(*f)) {
      while (IsScanSpace(*f)) ++f;
      in.SkipSpace();
      continue;
    }
    if (ClassOf(*f) == kLiteralClass) {
      // A run of literal bytes, compared in one tight loop.
      bool matched = true;
      do {
        if (in.at == in.end || *in.at != *f) {
          matched = false;
          break;
        }
        ++in.at;
        ++f;
      } while (ClassOf(*f) == kLiteralClass);
      if (!matched) break;
      continue;
    }
    ++f;
    if (*f == '%') {
      // Like the C library, "%%" skips white space before the percent sign.
      in.SkipSpace();
      if (in.at == in.end || *in.at != '%') break;
      ++in.at;
      ++f;
      continue;
    }
    bool isText = *f == 's';
    bool isNumber = *f == 'd' || (f[0] == 'l' && f[1] == 'd');
    if (!isText && !isNumber) break;  // any other conversion ends the scan
    f += (*f == 'l') ? 2 : 1;
    if (stored >= fieldCount) break;
    const ScanField& field = fields[stored];
    if (IsTextKind(field.kind) != isText) break;
    // A text buffer without room for its terminator can hold nothing.
    if (field.kind == ScanKind::kText && field.capacity == 0) break;
    if (isText) {
      std::string_view word;
      if (!ScanWord(&in, &word)) break;
      StoreText(field, word);
    } else {
      bool negative = false;
      uint64_t magnitude = 0;
      if (!ScanNumber(&in, &negative, &magnitude)) break;
      StoreNumber(field, negative, magnitude);
    }
    ++stored;
  }
  return static_cast<int>(stored);
}

size_t ScanLiteralStart(const char* format) {
  size_t end = 0;
  while (format[end] != '\0' && format[end] != '%') ++end;
  while (end > 0 && IsScanSpace(format[end - 1])) --end;
  return end;
}
