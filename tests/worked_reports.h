// The reports of the two-address example run (1:234/56 and 2:345/67.8 from
// 15 Mar 08:00:00 to 15 Mar 20:30:15), shared by the unit tests of the
// summary walk and the end-to-end run over a log that yields its records.
#ifndef KORVATH_TESTS_WORKED_REPORTS_H_
#define KORVATH_TESTS_WORKED_REPORTS_H_

#include <string>
#include <string_view>

#include "settings/run_settings.h"
#include "stats/addr_stats.h"

// The text as a report stands on disk: every "\n" as CR LF.
inline std::string DosText(std::string_view text) {
  std::string dos;
  for (char c : text) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  return dos;
}

// The two trailer lines of the summary reports.
inline std::string ReportTrailer() {
  return std::string(ProgramTitle) + ". Version " + ProgramVersion + "\n" +
         ProgramNotice + "\n";
}

// The counters of 1:234/56, cells as (files, bytes, seconds).
inline void SetFirstWorkedCounters(AddrStats* record) {
  record->sessions = 5;
  record->abortedSessions = 1;
  record->onlineSeconds = 1500;
  record->traffic[0] = {2, 3000, 2.5};        // N in
  record->traffic[1] = {1, 1500, 1.0};        // N out
  record->traffic[2] = {3, 245760, 160.0};    // A in
  record->traffic[3] = {2, 102400, 80.0};     // A out
  record->traffic[7] = {1, 512, 0.5};         // R out
  record->traffic[8] = {1, 1572864, 1024.0};  // F in
}

// The counters of 2:345/67.8.
inline void SetSecondWorkedCounters(AddrStats* record) {
  record->sessions = 2;
  record->onlineSeconds = 60;
  record->traffic[0] = {1, 850, 1.0};    // N in
  record->traffic[1] = {1, 1240, 2.0};   // N out
  record->traffic[8] = {1, 12595, 5.0};  // F in
}

// TotalOnlineTime of the run, the base of the address blocks.
inline constexpr int64_t kWorkedTotalOnline = 1560;

// The category block of 1:234/56: 5 sessions, 1 aborted, 1500 s on line,
// base 1560 s.
inline constexpr char kWorkedBlock[] =
    "Sessions (Total/Aborted): 5/1\n"
    "\n"
    "Traffic by categories:\n"
    "\n"
    "                     Inbound             Outbound                Total\n"
    "Category     bytes/files/CPS      bytes/files/CPS      bytes/files/CPS\n"
    "----------------------------------------------------------------------\n"
    "Netmail      2.93K/   2/1200      1.46K/   1/1500      4.39K/   3/1285\n"
    "Arcmail       240K/   3/1536       100K/   2/1280       340K/   5/1450\n"
    "REQs             0/   0/   0        512/   1/1024        512/   1/1024\n"
    "Other        1.50M/   1/1536          0/   0/   0      1.50M/   1/1536\n"
    "----------------------------------------------------------------------\n"
    "Total        1.74M/   6/1535       101K/   4/1281      1.84M/  10/1518\n"
    "\n"
    "On-Line  (Time/Percentage of total loading) 0:25:00/96.2%\n"
    "Average effective CPS: 1284\n"
    "\n"
    "======================================================================\n";

// The lines of every category block between its sessions line and its
// first row.
inline constexpr char kBlockHeading[] =
    "\n"
    "Traffic by categories:\n"
    "\n"
    "                     Inbound             Outbound                Total\n"
    "Category     bytes/files/CPS      bytes/files/CPS      bytes/files/CPS\n"
    "----------------------------------------------------------------------\n";

// The whole short traffic info, trailer included.
inline std::string WorkedInfo() {
  return std::string(
             "Short Traffic Info from 15 Mar - 08:00:00 to 15 Mar - 20:30:15\n"
             "Total Work Time: 12:30:15\n"
             "\n"
             "                Sessions   Netmail      Arcmail        Files"
             "        Total\n"
             "       Address  All/Fail    In/Out       In/Out       In/Out"
             "       In/Out\n"
             "------------------------------------------------------------"
             "---------------\n"
             "      1:234/56    5/1    2.93K/1.46K   240K/100K   1.50M/0   "
             "   1.74M/101K \n"
             "    2:345/67.8    2/0      850/1.21K      0/0      12.3K/0   "
             "   13.1K/1.21K\n"
             "------------------------------------------------------------"
             "---------------\n"
             "        Total:    7/1    3.76K/2.68K   240K/100K   1.51M/0   "
             "   1.75M/103K \n"
             "------------------------------------------------------------"
             "---------------\n") +
         ReportTrailer();
}

// The whole traffic summary, trailer included.
inline std::string WorkedSummary() {
  return std::string(
             "Traffic Summary from 15 Mar - 08:00:00 to 15 Mar - 20:30:15\n"
             "Total Work Time: 12:30:15\n"
             "\n"
             "======================================================"
             "================\n"
             "Address:             1:234/56\n") +
         kWorkedBlock +
         "Address:           2:345/67.8\n"
         "Sessions (Total/Aborted): 2/0\n" +
         kBlockHeading +
         "Netmail        850/   1/ 850      1.21K/   1/ 620"
         "      2.04K/   2/ 696\n"
         "Other        12.3K/   1/2519          0/   0/   0"
         "      12.3K/   1/2519\n"
         "------------------------------------------------------"
         "----------------\n"
         "Total        13.1K/   2/2240      1.21K/   1/ 620"
         "      14.3K/   3/1835\n"
         "\n"
         "On-Line  (Time/Percentage of total loading) 0:01:00/3.8%\n"
         "Average effective CPS: 244\n"
         "\n"
         "======================================================"
         "================\n"
         "======================================================"
         "================\n"
         "Summary traffic\n"
         "Sessions (Total/Aborted): 7/1\n" +
         kBlockHeading +
         "Netmail      3.76K/   3/1100      2.68K/   2/ 913"
         "      6.44K/   5/1013\n"
         "Arcmail       240K/   3/1536       100K/   2/1280"
         "       340K/   5/1450\n"
         "REQs             0/   0/   0        512/   1/1024"
         "        512/   1/1024\n"
         "Other        1.51M/   2/1540          0/   0/   0"
         "      1.51M/   2/1540\n"
         "------------------------------------------------------"
         "----------------\n"
         "Total        1.75M/   8/1538       103K/   5/1265"
         "      1.85M/  13/1520\n"
         "\n"
         "On-Line  (Time/Percentage of total loading) 0:26:00/3.5%\n"
         "Average effective CPS: 1244\n"
         "\n"
         "======================================================"
         "================\n" +
         ReportTrailer();
}

// The console of the summary walk over the two addresses.
inline std::string WorkedWalkConsole() {
  const std::string back(20, '\b');
  return "\nProcessing summary info...\nAddress:" + std::string(21, ' ') +
         back + "            1:234/56" + back + "          2:345/67.8" +
         "\nProcessed.\n";
}

#endif  // KORVATH_TESTS_WORKED_REPORTS_H_
