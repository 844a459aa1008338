// Scans a line with a template under the rules of standard formatted input,
// for the subset the templates use: literal characters, white space matching
// any run of white space, "%%", "%s", "%d" and "%ld". Templates are data (a
// language file replaces them), so this runs at run time, and every text
// output has a capacity that is never written past.
#ifndef KORVATH_TEMPLATES_TEMPLATE_SCAN_H_
#define KORVATH_TEMPLATES_TEMPLATE_SCAN_H_

#include <cstddef>
#include <string_view>

#include "templates/scan_field.h"

// Scans input (which ends at its end; a NUL inside it is an ordinary
// character, callers cut at NUL first) with format from the first
// character. Stops at the first literal or conversion that does not match,
// at the end of the input, at a conversion other than %%, %s, %d, %ld, at a
// conversion whose kind does not fit the next field, or when the fields run
// out (a kText field of capacity 0 stops it too). Outputs not reached are
// left as they were. Gives the number of fields stored.
int ScanTemplate(std::string_view input, const char* format,
                 const ScanField* fields, size_t fieldCount);

// The length of the literal start of format: the bytes before its first
// conversion, less the white space that ends them. A scan of an input that
// begins with exactly these bytes takes them one for one (a white-space run
// of the format takes the input's equal run, as the bytes after both are
// equal and not white space), so it gives what the scan of the rest of the
// input with the rest of the format gives. Callers that scan many lines with
// one format skip the start so.
size_t ScanLiteralStart(const char* format);

#endif  // KORVATH_TEMPLATES_TEMPLATE_SCAN_H_
