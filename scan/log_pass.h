// The one pass over the mailer log: timed lines go to the dispatcher, date
// lines set the date, the reporting period is kept, the files list framed.
// The period and the totals are kept in stats/run_totals, the dates and
// times in scan/log_time, the console counter in scan/progress.
#ifndef KORVATH_SCAN_LOG_PASS_H_
#define KORVATH_SCAN_LOG_PASS_H_

// The worker threads that read and analyse the log ahead of the pass; -1
// (the start value) lets the machine decide. The reports are the same for
// any number.
extern int LogPassWorkers;

// Reads the logs of Settings.logInputs in order, as one log, to the end of
// their data. False when a compressed log was damaged: its data up to the
// damage is counted, and a line on standard error names it.
bool ScanLog();

#endif  // KORVATH_SCAN_LOG_PASS_H_
