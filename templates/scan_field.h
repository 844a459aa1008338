// The outputs of a template scan: the kind of each field and where it is
// stored, shared by the scanner (template_scan.h) and the compiled
// programs (scan_program.h).
#ifndef KORVATH_TEMPLATES_SCAN_FIELD_H_
#define KORVATH_TEMPLATES_SCAN_FIELD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class ScanKind {
  kText,    // "%s" into a fixed buffer; a longer field is read whole and cut
  kString,  // "%s" into a std::string, whole
  kView,    // "%s" as a view of the word in the input, whole, not copied
  kInt,     // "%d" or "%ld" into int32_t, clamped to its range
  kLong,    // "%d" or "%ld" into int64_t, clamped to its range
};

// One output of a scan, in the order of the template's conversions.
struct ScanField {
  ScanKind kind;
  void* target;
  size_t capacity;  // kText: buffer size, terminator included (at least 1)
};

inline ScanField ScanText(char* buffer, size_t capacity) {
  return {ScanKind::kText, buffer, capacity};
}
inline ScanField ScanString(std::string* text) {
  return {ScanKind::kString, text, 0};
}
// The view points into the scanned input and is valid as long as it is.
inline ScanField ScanView(std::string_view* word) {
  return {ScanKind::kView, word, 0};
}
inline ScanField ScanInt(int32_t* value) { return {ScanKind::kInt, value, 0}; }
inline ScanField ScanLong(int64_t* value) {
  return {ScanKind::kLong, value, 0};
}

#endif  // KORVATH_TEMPLATES_SCAN_FIELD_H_
