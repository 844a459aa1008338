// The order of the whole run: banner, command line, streams, language file,
// address list, log pass, summary, closing, personal files.
#ifndef KORVATH_DRIVER_RUN_H_
#define KORVATH_DRIVER_RUN_H_

// The process exit status.
enum ExitCode {
  kExitOk = 0,           // every file asked for was opened, read and
                         // written whole
  kExitFailed = 1,       // one was not, whether the run ended early or went
                         // on without it; or memory ran out
  kExitNothingToDo = 2,  // usage text, or no log or no report asked for
  kExitBadOption = 3,    // a "--" option's value can't be used
  kExitSignalBase = 128,  // + n after signal n (SIGINT, SIGTERM, SIGHUP)
};

// Prints the three banner lines.
void PrintBanner();
// Prints the usage text: a message while the console is quiet.
void PrintUsage();
// --help: the usage text and the extensions, on standard output.
void PrintHelp();
// --version: one line with the name and version, on standard output.
void PrintVersion();

// Sets the state of every module back to program start: settings, template
// table, period, totals, session state, address statistics, personal list.
void ResetRunState();

// The whole run for the given arguments (argv[0] is the program name).
// Starts from ResetRunState, so it can be called more than once in a process.
int RunKorvath(int argc, char** argv);

#endif  // KORVATH_DRIVER_RUN_H_
