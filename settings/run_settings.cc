// The run settings record and the fixed texts.
#include "settings/run_settings.h"

// Holds the single settings record and report line buffer that the run shares, and puts both back
// to their initial state together.
RunSettings Settings;

char ReportLine[kLineBufferSize];

const char ProgramTitle[] = "Brindle file traffic analyzer";
const char ProgramVersion[] = "0.05b4";
const char ProgramNotice[] =
    "Freeware. Written by the KORVATH developers; use it at your own risk.";
const char BuildDate[] = __DATE__;
const char BuildTime[] = __TIME__;

void ResetRunSettings() {
  // The logInputs pointers are dropped as well, without deleting what they point to.
  Settings = RunSettings();
  ReportLine[0] = '\0';
}
