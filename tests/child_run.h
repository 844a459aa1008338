// Runs of the tool in a child process, for the tests that must see a crash,
// a hang or a signal's end as such: the built binary, or the run entry
// point in a forked copy of the test process.
#ifndef KORVATH_TESTS_CHILD_RUN_H_
#define KORVATH_TESTS_CHILD_RUN_H_

#include <functional>
#include <string>
#include <vector>

struct ChildResult {
  int status = -1;      // exit status, -1 when the child did not exit
  int signal = 0;       // the signal that ended it, 0 when it exited
  bool hung = false;    // killed after the time limit
  std::string console;  // its standard output
};

// Runs body in a forked child whose standard output goes to a file, with
// the child's return value as its exit status; the child is killed after
// limitSeconds. With killAfterSeconds >= 0 the child is sent signalNumber
// after that time.
ChildResult RunInChild(const std::function<int()>& body, double limitSeconds,
                       double killAfterSeconds = -1, int signalNumber = 0);

// The built tool with args in the current directory, in a child.
ChildResult RunToolInChild(const std::vector<std::string>& args,
                           double limitSeconds, double killAfterSeconds = -1,
                           int signalNumber = 0);

// The names in the folder that start with "_ta".
std::vector<std::string> TemporaryFiles(const std::string& folder);

#endif  // KORVATH_TESTS_CHILD_RUN_H_
