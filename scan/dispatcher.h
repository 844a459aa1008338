// The line dispatcher: recognises address, session-end, transfer and traffic
// lines by the template table and keeps the state of the session.
#ifndef KORVATH_SCAN_DISPATCHER_H_
#define KORVATH_SCAN_DISPATCHER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/capacities.h"
#include "scan/line_filter.h"
#include "scan/line_scan.h"
#include "stats/addr_stats.h"
#include "stats/traffic.h"

struct PendingBatchFile {
  Direction direction = Direction::kInbound;
  int64_t size = 0;
  char name[kFileNameMax] = {};
  FileCategory category = 'F';  // of name: what CategoryOfFile gives for it
  char upperName[kFileNameMax] = {};  // name upper-cased
};

struct DispatchState {
  bool inSession = false;           // address line seen, no session end yet
  bool plainTransfersSeen = false;  // locks out batch start lines
  bool batchTransfersSeen = false;  // locks out plain transfer lines
  bool batchPending = false;        // pendingBatchFile waits for completion
  bool awaitingTraffic = false;     // session ended, traffic line to come
  char currentAddress[kAddressMax] = {};  // cut to 19 characters
  // AddressTextOf the whole address of currentAddress.
  AddressText currentAddressText = AddressTextOf("");
  PendingBatchFile pendingBatchFile;
  char plainFileName[kFileNameMax] = {};  // of the last plain transfer, upper
                                          // case
  char onlineText[kOnlineTextMax] = {};
  // False while the lines are outside the days of --from/--to: they keep
  // the session state up to date, but nothing they hold is counted.
  bool counted = true;
  // The session's address was taken while not counted: its record is found
  // (or made) when the session first counts something.
  bool addressUncounted = false;
};
extern DispatchState Session;

// Clears the session state and TotalOnlineTime, and takes the slot texts
// anew (PrepareDispatchTexts).
void ResetDispatcher();

// Takes the texts of the template table that the dispatcher searches for.
// The table is read-only from the log pass on, so this runs once, at the
// start of ScanLog; a test that changes a slot calls it before dispatching.
void PrepareDispatchTexts();

// Handles one timed line at the pass's current date and time
// (ReportPeriod.currentDate and currentTime): text is the line from column
// 10 on, line end included, already cut at its first NUL; found is what
// FindLineTexts gives for it after BuildLineFilter; ahead is its scan with
// the template AheadScanSlot gives (null: not scanned), and a line the
// dispatcher scans with another template is scanned here. Files-list and
// personal rows are made in ReportLine.
void DispatchScannedLine(std::string_view text, FoundTexts found,
                         const ScannedLine* ahead);
// Counts a session end for CurrentStats.
void CountSessionEnd(bool completed);
// Adds an on-line time text "h:mm:ss" to CurrentStats and TotalOnlineTime.
void AddOnlineTime(const char* onlineText);
// The same for a number of seconds.
void AddOnlineSeconds(int64_t seconds);

#endif  // KORVATH_SCAN_DISPATCHER_H_
