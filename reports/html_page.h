// The HTML page (--html=): one self-contained file with the period, traffic
// per day and per hour, the links and the categories, as charts and tables,
// written after the log pass.
#ifndef KORVATH_REPORTS_HTML_PAGE_H_
#define KORVATH_REPORTS_HTML_PAGE_H_

#include <string>

struct PlatFile;
struct RunModel;

// The whole page of the run's figures: the period, totals, address records
// and counts of the pass from the run's model (the numbers of the JSON
// report), the day and hour figures from DayStats.
std::string HtmlPageText(const RunModel& model);
// Writes HtmlPageText to stream.
void WriteHtmlPage(PlatFile* stream, const RunModel& model);

#endif  // KORVATH_REPORTS_HTML_PAGE_H_
