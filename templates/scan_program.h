// A template compiled once into a short program of steps (compare a few
// literal bytes, skip white space, match a percent sign, read a word into a
// field of a known kind and capacity, read a number), for the fields a
// caller scans with it every time. Running the program gives exactly what
// ScanTemplate gives for the same format, input and fields: the work of
// reading the format, and of checking each conversion against its field,
// is done once instead of on every line.
#ifndef KORVATH_TEMPLATES_SCAN_PROGRAM_H_
#define KORVATH_TEMPLATES_SCAN_PROGRAM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "templates/scan_field.h"

struct ScanStep {
  enum Op : uint8_t {
    kLiteral,  // `length` (1..8) bytes equal to those of `literal`
    kSpace,    // any run of white space, none included
    kPercent,  // white space, then '%'
    kWord,     // "%s" into field `field`
    kNumber,   // "%d" / "%ld" into field `field`
    kEnd,      // the scan ends: the format ends or stops here
  };
  Op op = kEnd;
  uint8_t length = 0;   // kLiteral
  uint8_t field = 0;    // kWord, kNumber: index into the fields
  ScanKind kind = ScanKind::kText;  // kWord, kNumber: the field's kind
  size_t capacity = 0;  // kWord of a kText field: its buffer size
  uint64_t literal = 0;  // kLiteral: the bytes as a load of them gives them,
  uint64_t mask = 0;     // and the mask of the `length` bytes in that load
};

struct ScanProgram {
  std::vector<ScanStep> steps;  // ends with a kEnd step
};

// Compiles format for fields of the kinds and capacities of fields[0,
// count); their targets are not read. A conversion that ScanTemplate would
// stop at with these fields (one outside the subset, one whose kind does
// not fit its field, one past the last field, a text buffer of capacity 0)
// becomes the end of the program.
ScanProgram CompileScanProgram(const char* format, const ScanField* fields,
                               size_t count);

// Scans input with program into fields, which have the kinds and capacities
// the program was compiled for (only their targets are read): the count
// and the outputs of ScanTemplate(input, format, fields, count).
int RunScanProgram(const ScanProgram& program, std::string_view input,
                   const ScanField* fields);

#endif  // KORVATH_TEMPLATES_SCAN_PROGRAM_H_
