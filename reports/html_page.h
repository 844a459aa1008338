// The HTML page (--html=): one self-contained file with the period, traffic
// per day and per hour, the links and the categories, as charts and tables,
// written after the log pass.
#ifndef KORVATH_REPORTS_HTML_PAGE_H_
#define KORVATH_REPORTS_HTML_PAGE_H_

#include <string>

struct PlatFile;

// The whole page of the run's figures: the period, the address records, the
// day and hour figures and the counts of the pass.
std::string HtmlPageText();
// Writes HtmlPageText to stream.
void WriteHtmlPage(PlatFile* stream);

#endif  // KORVATH_REPORTS_HTML_PAGE_H_
