// The bodies of the fuzz targets. Each takes one input, runs it through the
// tool in the current directory (writing only fixed names there) and aborts
// when the result breaks a rule the tool must keep whatever its input. The
// libFuzzer entry and the replay test both call them.
#ifndef KORVATH_FUZZ_FUZZ_TARGETS_H_
#define KORVATH_FUZZ_FUZZ_TARGETS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The whole run over the input as the log, with a files list, a summary, an
// info report and a fixed address list.
int FuzzRun(const uint8_t* data, size_t size);
// The input as the language file, then a whole run over a short log with
// a line of every kind, scanned by the templates the file gave.
int FuzzLanguageFile(const uint8_t* data, size_t size);
// The input as the address list: loading, look-ups, release.
int FuzzAddressList(const uint8_t* data, size_t size);
// The template scanner over (fields, template, line) taken from the input;
// see fuzz_template_scan.cc for the layout.
int FuzzTemplateScan(const uint8_t* data, size_t size);

// Aborts with the message when the condition does not hold; the fuzzer then
// keeps the input as a finding.
inline void FuzzCheck(bool condition, const char* message) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", message);
  std::abort();
}

#endif  // KORVATH_FUZZ_FUZZ_TARGETS_H_
