// Runs of the built tool as a program of its own.
#include "tests/binary_run.h"

#include <chrono>
#include <string_view>

#include "platform/platform.h"

BinaryResult RunBinary(const std::vector<std::string>& args) {
  std::vector<std::string> command = {KORVATH_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  BinaryResult result;
  auto start = std::chrono::steady_clock::now();
  std::string output;
  // A program that didn't start at all (-1 with no output) is started
  // again: under wine on a loaded machine a start now and then fails
  // (once in about a thousand), which says nothing of the tool.
  for (int attempt = 0; attempt < 3; ++attempt) {
    output.clear();
    result.status = PlatRunProgram(command, &output);
    if (result.status != -1 || !output.empty()) break;
  }
  result.seconds = std::chrono::duration<double>(
                       std::chrono::steady_clock::now() - start)
                       .count();
  // The console writes the platform's line end; the tests compare "\n".
  // Where that is CR LF, a bare LF shows as "<LF>", so that no comparison
  // passes over it.
  const std::string_view lineEnd = PlatConsoleLineEnd();
  for (size_t at = 0; at < output.size();) {
    if (lineEnd == "\n") {
      result.console += output[at++];
    } else if (output.compare(at, lineEnd.size(), lineEnd) == 0) {
      result.console += '\n';
      at += lineEnd.size();
    } else {
      result.console += output[at] == '\n' ? std::string("<LF>")
                                            : std::string(1, output[at]);
      ++at;
    }
  }
  return result;
}
