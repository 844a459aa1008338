// The JSON report (--json): the run's model as one JSON document, its
// layout described in docs/json-schema.md.
#ifndef KORVATH_REPORTS_JSON_REPORT_H_
#define KORVATH_REPORTS_JSON_REPORT_H_

#include "reports/run_model.h"

struct PlatFile;

// The schema number the document carries: raised when fields are added,
// never for a rename (there are none).
constexpr int kJsonSchema = 2;

// Writes the document of model to stream.
void WriteJsonReport(const RunModel& model, PlatFile* stream);

#endif  // KORVATH_REPORTS_JSON_REPORT_H_
