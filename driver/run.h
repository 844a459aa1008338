// The order of the whole run: banner, command line, streams, language file,
// address list, log pass, summary, closing, personal files.
#ifndef KORVATH_DRIVER_RUN_H_
#define KORVATH_DRIVER_RUN_H_

// The process exit status.
enum ExitCode {
  kExitOk = 0,           // the run went through
  kExitCantOpen = 1,     // a "Can't open" ended the run early
  kExitNothingToDo = 2,  // usage text, or no log or no report asked for
};

// Prints the three banner lines.
void PrintBanner();
// Prints the usage text.
void PrintUsage();

// Sets the state of every module back to program start: settings, template
// table, period, totals, session state, address statistics, personal list.
void ResetRunState();

// The whole run for the given arguments (argv[0] is the program name).
// Starts from ResetRunState, so it can be called more than once in a process.
int RunKorvath(int argc, char** argv);

#endif  // KORVATH_DRIVER_RUN_H_
