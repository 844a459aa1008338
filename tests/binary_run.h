// Runs of the built tool as a program of its own, for the end-to-end tests.
#ifndef KORVATH_TESTS_BINARY_RUN_H_
#define KORVATH_TESTS_BINARY_RUN_H_

#include <string>
#include <vector>

struct BinaryResult {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string console;  // standard output, each platform line end as "\n"
  double seconds = 0;
};

// Runs the built tool (KORVATH_BINARY) in the current directory with args,
// its standard output captured; standard error (sanitizer reports) passes
// through.
BinaryResult RunBinary(const std::vector<std::string>& args);

#endif  // KORVATH_TESTS_BINARY_RUN_H_
