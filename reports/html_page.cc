// The HTML page: the header, traffic per day, busy hours, links, categories
// and the note of the pass, built as one text and written at once.
#include "reports/html_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <vector>

#include "platform/platform.h"
#include "reports/daily_table.h"
#include "reports/html_charts.h"
#include "reports/html_style.h"
#include "reports/html_text.h"
#include "reports/run_model.h"
#include "settings/run_settings.h"
#include "stats/addr_stats.h"
#include "stats/day_stats.h"
#include "stats/pass_counts.h"
#include "stats/run_totals.h"
#include "stats/traffic.h"

namespace {

// Counts as the unsigned long long of "%llu": the C library of Windows
// knows no "%zu".
unsigned long long Wide(size_t count) { return count; }


// Category names and colours in the order of kAllCategories. The colours
// are told apart by readers of every kind of colour vision and by their
// lightness in a grey print.
constexpr const char* kCategoryNames[kCategoryCount] = {
    "Netmail", "ARCmail", "TIC files", "File requests", "Other files"};
// The index here is the category's place in the byte cells as well: category c owns cells 2 * c
// and 2 * c + 1. Names, colours and cells must be reordered together, or bars and legends would
// name the wrong traffic.
constexpr const char* kCategoryColours[kCategoryCount] = {
    "#0072B2", "#E69F00", "#009E73", "#CC79A7", "#56B4E9"};
// Directions and session outcomes reuse some colour values of each other and of the categories.
// That causes no mix-up because no chart here draws two of these sets, and each chart has its own
// legend.
constexpr char kInColour[] = "#0072B2";
constexpr char kOutColour[] = "#D55E00";
constexpr char kSessionColour[] = "#777777";
constexpr char kFailedColour[] = "#D55E00";
// Links in the bar chart of the busiest.
constexpr size_t kTopLinks = 10;
// In view box units. The two charts of the busy hours take half of it each, and the category bars
// derive their length from it.
constexpr int kChartWidth = 1200;

// Sums of a set of cells: sessions and bytes per category and direction.
struct Figures {
  // Includes the failed sessions, which is why the completed ones are found by subtraction.
  int32_t sessions = 0;
  int32_t abortedSessions = 0;
  // Category c received is at 2 * c and sent at 2 * c + 1, so the third category (c = 2) has cells
  // 4 and 5. The initialiser matters: AddCells adds to what is there.
  int64_t bytes[kTrafficCellCount] = {};  // N in, N out, A in, ...
};

// direction is 0 for received and 1 for sent; it picks every second cell. Direction 1 adds cells
// 1, 3, 5 and so on.
int64_t DirectionBytes(const Figures& figures, int direction) {
  int64_t sum = 0;
  for (int c = 0; c < kCategoryCount; ++c) {
    sum = AddBytes(sum, figures.bytes[2 * c + direction]);
  }
  return sum;
}

// Adds to the figures rather than replacing them, so one Figures can gather many days. The array
// reference fixes the length: an array of another size doesn't compile.
void AddCells(Figures* figures, int32_t sessions, int32_t aborted,
              const int64_t (&bytes)[kTrafficCellCount]) {
  figures->sessions = AddCount(figures->sessions, sessions);
  figures->abortedSessions = AddCount(figures->abortedSessions, aborted);
  for (int i = 0; i < kTrafficCellCount; ++i) {
    figures->bytes[i] = AddBytes(figures->bytes[i], bytes[i]);
  }
}

// With sessions false only the bytes are added, for callers that rank or draw traffic and need no
// counts.
void AddRecord(Figures* figures, const AddrStats& record, bool sessions) {
  int64_t bytes[kTrafficCellCount];
  for (int i = 0; i < kTrafficCellCount; ++i)
    bytes[i] = record.traffic[i].bytes;
  // The bytes lie inside the record's traffic cells, so they are gathered into a plain array
  // first, the form that AddCells shares with the day figures.
  AddCells(figures, sessions ? record.sessions : 0,
           sessions ? record.abortedSessions : 0, bytes);
}

// A table cell of a number: the exact value for sorting and checks, the
// text as the reports write sizes.
void AppendSizeCell(std::string* out, int64_t bytes) {
  AppendFormat(out, "<td data-v=\"%lld\">", static_cast<long long>(bytes));
  AppendSize(out, bytes);
  out->append("</td>");
}

// The attribute and the text are the same number here, but sorting still finds it in data-v, as in
// the cells whose text is shortened.
void AppendCountCell(std::string* out, int64_t count) {
  AppendFormat(out, "<td data-v=\"%lld\">%lld</td>",
               static_cast<long long>(count), static_cast<long long>(count));
}

void AppendShareCell(std::string* out, int64_t part, int64_t whole) {
  // A whole of zero, such as a link without sessions, gives 0.0 instead of a division by zero. For
  // 1 of 3 the cell shows 33.3 and carries 33.3333, so shares that look equal can still be put in
  // order.
  double share =
      whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole)
                : 0.0;
  AppendFormat(out, "<td data-v=\"%.4f\">%.1f&#8202;%%</td>", share, share);
}

// names and colours are parallel arrays of at least count entries. Both go into the markup as they
// stand, so only fixed texts belong here, not text from the log.
void AppendLegend(std::string* out, const char* const* names,
                  const char* const* colours, int count) {
  out->append("<div class=\"legend\">");
  for (int i = 0; i < count; ++i) {
    AppendFormat(out, "<span><i style=\"background:%s\"></i>%s</span>",
                 colours[i], names[i]);
  }
  out->append("</div>\n");
}

void AppendCategoryLegend(std::string* out) {
  AppendLegend(out, kCategoryNames, kCategoryColours, kCategoryCount);
}

// "08 Mar 2004 21:58:02" of a period end; a date the log never gave
// ("?? ???") has no year.
void AppendPeriodEnd(std::string* out, const char* date, const char* time,
                     const CalendarDate& calendar) {
  // Date and time go through AppendText and not a plain append, as do the other texts taken from
  // the log.
  AppendText(out, date);
  if (calendar.known) AppendFormat(out, " %d", calendar.year);
  out->push_back(' ');
  AppendText(out, time);
}

// The id must be unique within the page. The exact count is given twice, plain in data-v and
// grouped in the text, with the short size in brackets after it.
void AppendExactBytes(std::string* out, const char* id, int64_t bytes) {
  AppendFormat(out, "<span id=\"%s\" data-v=\"%lld\">", id,
               static_cast<long long>(bytes));
  AppendGrouped(out, bytes);
  out->append(" bytes (");
  AppendSize(out, bytes);
  out->append(")</span>");
}

void AppendHeader(std::string* out, const RunModel& model,
                  const Figures& total) {
  out->append("<h1>Traffic of the mailer log</h1>\n<dl class=\"head\">\n");
  out->append("<dt>Period</dt><dd id=\"period\">");
  AppendPeriodEnd(out, model.start.date, model.start.time,
                  model.start.calendar);
  out->append(" \u2013 ");
  AppendPeriodEnd(out, model.end.date, model.end.time, model.end.calendar);
  out->append("</dd>\n<dt>Work time</dt><dd id=\"work-time\">");
  AppendClock(out, model.workSeconds);
  out->append("</dd>\n<dt>Received</dt><dd>");
  // The same total feeds the header, the day section's check and the category section, so their
  // figures agree.
  AppendExactBytes(out, "total-in", DirectionBytes(total, 0));
  out->append("</dd>\n<dt>Sent</dt><dd>");
  AppendExactBytes(out, "total-out", DirectionBytes(total, 1));
  AppendFormat(out,
               "</dd>\n<dt>Sessions</dt><dd><span id=\"sessions\" "
               "data-v=\"%d\">%d</span> all, <span id=\"failed\" "
               "data-v=\"%d\">%d</span> failed</dd>\n",
               total.sessions, total.sessions, total.abortedSessions,
               total.abortedSessions);
  out->append("<dt>Logs read</dt><dd id=\"logs\">");
  // Every log named, in the order read ("-": standard input).
  for (size_t i = 0; i < Settings.logPaths.size(); ++i) {
    // The separator goes before each path but the first, so a single log is shown without a comma.
    if (i > 0) out->append(", ");
    AppendName(out, Settings.logPaths[i]);
  }
  out->append("</dd>\n</dl>\n");
}

// The two heading rows of a table of bytes per category: the headings
// before and after span both rows, each category and the total head an in
// and an out column. Every column's sorting heading has its data-col.
void AppendTableHead(std::string* out,
                     std::initializer_list<const char*> before,
                     std::initializer_list<const char*> after) {
  // Numbers the columns from left to right over both rows. In the links table the headings before
  // take 0 to 4, the categories 5 to 14, the total 15 and 16, and the CPS 17. The cells of a row
  // must be written in that same order.
  int column = 0;
  out->append("<thead><tr>");
  for (const char* label : before) {
    // Labels are written as markup, which lets a heading hold a line break such as
    // "Failure<br>share".
    AppendFormat(out, "<th rowspan=\"2\" data-col=\"%d\"%s>%s</th>", column,
                 column == 0 ? " class=\"name\"" : "", label);
    ++column;
  }
  // Kept before column moves on, because the second row numbers its in and out headings from here.
  const int firstSplit = column;
  // One turn more than there are categories: the last one heads the total.
  for (int c = 0; c <= kCategoryCount; ++c) {
    AppendFormat(out, "<th colspan=\"2\">%s</th>",
                 c < kCategoryCount ? kCategoryNames[c] : "Total");
  }
  // The split columns get their numbers in the second row, so the count skips them here: with five
  // categories and the total that is 12.
  column += 2 * (kCategoryCount + 1);
  for (const char* label : after) {
    AppendFormat(out, "<th rowspan=\"2\" data-col=\"%d\">%s</th>", column,
                 label);
    ++column;
  }
  out->append("</tr>\n<tr>");
  // Only the split columns have cells in this row; the other headings reach down into it by their
  // rowspan, and a cell for them would shift the rest to the right.
  for (int c = 0; c <= kCategoryCount; ++c) {
    AppendFormat(out, "<th data-col=\"%d\">in</th><th data-col=\"%d\">out</th>",
                 firstSplit + 2 * c, firstSplit + 2 * c + 1);
  }
  out->append("</tr></thead>\n<tbody>\n");
}

// The order is that of the second row in AppendTableHead: in and out per category, then the totals
// in and out. A change in one needs the same change in the other.
void AppendByteCells(std::string* out, const Figures& figures) {
  for (int i = 0; i < kTrafficCellCount; ++i) {
    AppendSizeCell(out, figures.bytes[i]);
  }
  AppendSizeCell(out, DirectionBytes(figures, 0));
  AppendSizeCell(out, DirectionBytes(figures, 1));
}

void AppendDays(std::string* out, const Figures& total) {
  std::vector<const DayFigures*> days;
  // These point into DayStats.days, which must not change until the section is done. Its order
  // becomes that of the bars, the rows and their data-i.
  for (const auto& entry : DayStats.days) days.push_back(&entry.second);
  out->append("<section id=\"traffic-per-day\">\n<h2>Traffic per day</h2>\n");
  ColumnChart chart{.title = "Bytes received and sent per day, by category",
                    .width = kChartWidth,
                    .height = 300,
                    .bytes = true,
                    .upName = "received",
                    .downName = "sent"};
  char dayText[kDayTextMax];
  for (const DayFigures* day : days) {
    FormatDay(dayText, day->day);
    // "08 Mar" under the bars: the year stands in the table.
    constexpr size_t kDayAndMonth = 6;
    // This constructor copies the given number of characters without looking for the end of the
    // text, so a dated day must have at least six. The undated day has no day and month to cut out
    // and keeps its whole text.
    std::string label(
        dayText, day->day == kUndatedDay ? std::strlen(dayText) : kDayAndMonth);
    chart.labels.push_back(label);
  }
  for (int c = 0; c < kCategoryCount; ++c) {
    // Both directions of a category share its colour; the side of the zero line tells them apart.
    // Values are pushed in the order of days, which must match the labels, as the chart pairs them
    // by index.
    ChartSeries in{kCategoryColours[c], {}};
    ChartSeries sent{kCategoryColours[c], {}};
    for (const DayFigures* day : days) {
      in.values.push_back(day->bytes[2 * c]);
      sent.values.push_back(day->bytes[2 * c + 1]);
    }
    chart.up.push_back(in);
    chart.down.push_back(sent);
  }
  AppendColumnChart(out, chart);
  AppendCategoryLegend(out);
  out->append("<div class=\"scroll\"><table id=\"days\" class=\"sortable\">\n");
  AppendTableHead(out, {"Date", "Sessions", "Failed"}, {});
  for (size_t i = 0; i < days.size(); ++i) {
    const DayFigures& day = *days[i];
    Figures figures;
    AddCells(&figures, day.sessions, day.abortedSessions, day.bytes);
    FormatDay(dayText, day.day);
    // The row's place stands in for its date as the sorting value: the text "08 Mar" would sort by
    // its day number first.
    AppendFormat(out,
                 "<tr data-i=\"%llu\"><td class=\"name\" data-v=\"%llu\">%s</td>",
                 Wide(i), Wide(i), dayText);
    AppendCountCell(out, day.sessions);
    AppendCountCell(out, day.abortedSessions);
    AppendByteCells(out, figures);
    out->append("</tr>\n");
  }
  // Summed from the days and not taken from total, so that the last row matches the rows above it
  // and any difference can be seen below.
  Figures sum;
  for (const DayFigures* day : days) {
    AddCells(&sum, day->sessions, day->abortedSessions, day->bytes);
  }
  out->append("</tbody>\n<tfoot><tr><td class=\"name\">Total</td>");
  AppendCountCell(out, sum.sessions);
  AppendCountCell(out, sum.abortedSessions);
  AppendByteCells(out, sum);
  out->append("</tr></tfoot>\n</table></div>\n");
  // When memory for a new day ran out, its sessions are in no day: the page
  // says so rather than hide the difference.
  if (sum.sessions != total.sessions) {
    // With 120 sessions in total and 118 in the days, the note says 2. Only session counts are
    // compared, not bytes.
    AppendFormat(out,
                 "<p class=\"note\">%d sessions are counted in no day.</p>\n",
                 total.sessions - sum.sessions);
  }
  out->append("</section>\n");
}

void AppendHours(std::string* out) {
  out->append(
      "<section id=\"busy-hours\">\n<h2>Busy hours</h2>\n"
      "<p class=\"note\">Each session counts, with all its bytes, in "
      "the hour in which it started.</p>\n<div class=\"pair\"><div>\n");
  // It has no down series, so the chart leaves out the half below the zero line and needs no name
  // for it.
  ColumnChart sessions{.title = "Sessions per hour of the day",
                       .width = kChartWidth / 2,
                       .height = 260,
                       .bytes = false,
                       .upName = "sessions",
                       .downName = nullptr};
  ColumnChart bytes{.title = "Bytes received and sent per hour of the day",
                    .width = kChartWidth / 2,
                    .height = 260,
                    .bytes = true,
                    .upName = "received",
                    .downName = "sent"};
  ChartSeries completed{kSessionColour, {}};
  ChartSeries failed{kFailedColour, {}};
  ChartSeries in{kInColour, {}};
  ChartSeries sent{kOutColour, {}};
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    const HourFigures& figures = DayStats.hours[hour];
    std::string label;
    AppendFormat(&label, "%02d", hour);
    sessions.labels.push_back(label);
    bytes.labels.push_back(label);
    // The series are stacked, so the failed sessions must come off first: 9 sessions with 2 failed
    // give 7 and 2, and the bar ends at 9. Stacking all sessions under the failed ones would count
    // those twice.
    completed.values.push_back(figures.sessions - figures.abortedSessions);
    failed.values.push_back(figures.abortedSessions);
    in.values.push_back(figures.inBytes);
    sent.values.push_back(figures.outBytes);
  }
  // The charts take copies of the series, so this has to follow the loop that fills them. The
  // first series lies next to the zero line.
  sessions.up = {completed, failed};
  bytes.up = {in};
  bytes.down = {sent};
  AppendColumnChart(out, sessions);
  static constexpr const char* kSessionNames[] = {"completed", "failed"};
  static constexpr const char* kSessionColours[] = {kSessionColour,
                                                    kFailedColour};
  AppendLegend(out, kSessionNames, kSessionColours, 2);
  out->append("</div><div>\n");
  AppendColumnChart(out, bytes);
  static constexpr const char* kByteNames[] = {"received", "sent"};
  static constexpr const char* kByteColours[] = {kInColour, kOutColour};
  AppendLegend(out, kByteNames, kByteColours, 2);
  out->append(
      "</div></div>\n<table id=\"hours\" class=\"sortable\">\n<thead><tr>"
      "<th class=\"name\" data-col=\"0\">Hour</th><th data-col=\"1\">Sessions"
      "</th><th data-col=\"2\">Failed</th><th data-col=\"3\">Received</th>"
      "<th data-col=\"4\">Sent</th></tr></thead>\n<tbody>\n");
  for (int hour = 0; hour < kHoursPerDay; ++hour) {
    const HourFigures& figures = DayStats.hours[hour];
    // Hour 7 reads "07:00–07:59" and sorts by the plain 7 in data-v.
    AppendFormat(out,
                 "<tr data-i=\"%d\"><td class=\"name\" data-v=\"%d\">"
                 "%02d:00\u2013%02d:59</td>",
                 hour, hour, hour, hour);
    AppendCountCell(out, figures.sessions);
    AppendCountCell(out, figures.abortedSessions);
    AppendSizeCell(out, figures.inBytes);
    AppendSizeCell(out, figures.outBytes);
    out->append("</tr>\n");
  }
  out->append("</tbody>\n</table>\n</section>\n");
}

// Bytes per second on line, cut to an integer as the summary's average
// effective CPS.
int64_t EffectiveCps(const Figures& figures, int64_t onlineSeconds) {
  int64_t bytes =
      AddBytes(DirectionBytes(figures, 0), DirectionBytes(figures, 1));
  double rate = EffectiveRate(bytes, onlineSeconds);
  // The rate is clamped before the cast, since converting a double that the integer type can't
  // hold is undefined. A huge or infinite rate becomes 2147483647, and 1234.9 is cut to 1234.
  return static_cast<int64_t>(std::clamp(rate, -2147483648.0, 2147483647.0));
}

void AppendTopLinks(std::string* out, const RunModel& model) {
  // Total bytes and the record they belong to. The records stay in the model's list; only pointers
  // are sorted.
  std::vector<std::pair<int64_t, const AddrStats*>> links;
  for (const AddrStats* r = model.firstAddress; r != nullptr; r = r->next) {
    Figures figures;
    AddRecord(&figures, *r, false);
    int64_t bytes =
        AddBytes(DirectionBytes(figures, 0), DirectionBytes(figures, 1));
    // A link without bytes would have no bar, so it takes no place among the busiest. It still has
    // its row in the table.
    if (bytes > 0) links.emplace_back(bytes, r);
  }
  // The busiest first; links of equal bytes in the summary's order.
  std::stable_sort(
      links.begin(), links.end(),
      [](const auto& a, const auto& b) { return a.first > b.first; });
  // Only ever shortens the list. With fewer links than the limit all are drawn, and the heading
  // below gives the real number.
  if (links.size() > kTopLinks) links.resize(kTopLinks);
  // Without traffic neither heading, chart nor legend is written, and the section goes straight to
  // its table.
  if (links.empty()) return;
  BarChart chart{"The links with the most bytes", kChartWidth, {}, {}};
  ChartSeries in{kInColour, {}};
  ChartSeries sent{kOutColour, {}};
  for (const auto& link : links) {
    Figures figures;
    AddRecord(&figures, *link.second, false);
    std::string label;
    // The chart writes labels into the SVG as they stand and expects them escaped, hence
    // AppendText and not a plain copy of the address.
    AppendText(&label, link.second->address);
    chart.labels.push_back(label);
    in.values.push_back(DirectionBytes(figures, 0));
    sent.values.push_back(DirectionBytes(figures, 1));
  }
  chart.series = {in, sent};
  AppendFormat(out, "<h3>The %llu links with the most bytes</h3>\n",
               Wide(links.size()));
  AppendBarChart(out, chart);
  static constexpr const char* kNames[] = {"received", "sent"};
  static constexpr const char* kColours[] = {kInColour, kOutColour};
  AppendLegend(out, kNames, kColours, 2);
}

void AppendLinks(std::string* out, const RunModel& model) {
  out->append("<section id=\"links\">\n<h2>Links</h2>\n");
  AppendTopLinks(out, model);
  out->append(
      "<div class=\"scroll\"><table id=\"link-table\" class=\"sortable\">\n");
  // Five headings before the bytes and one after; the cells of each row below follow this order.
  AppendTableHead(
      out, {"Address", "Sessions", "Failed", "Failure<br>share", "On-line"},
      {"Effective<br>CPS"});
  size_t index = 0;
  for (const AddrStats* r = model.firstAddress; r != nullptr; r = r->next) {
    Figures figures;
    AddRecord(&figures, *r, true);
    // The place in the model's list is the sorting value of the address, so sorting by this column
    // restores the summary's order.
    AppendFormat(out, "<tr data-i=\"%llu\"><td class=\"name\" data-v=\"%llu\">",
                 Wide(index), Wide(index));
    AppendText(out, r->address);
    out->append("</td>");
    AppendCountCell(out, r->sessions);
    AppendCountCell(out, r->abortedSessions);
    AppendShareCell(out, r->abortedSessions, r->sessions);
    // The sorting value is in plain seconds, so the order doesn't depend on how the clock text is
    // written.
    AppendFormat(out, "<td data-v=\"%lld\">",
                 static_cast<long long>(r->onlineSeconds));
    AppendClock(out, r->onlineSeconds);
    out->append("</td>");
    AppendByteCells(out, figures);
    // Comes after the byte cells because its heading is the one passed as standing after them.
    AppendCountCell(out, EffectiveCps(figures, r->onlineSeconds));
    out->append("</tr>\n");
    ++index;
  }
  out->append("</tbody>\n</table></div>\n</section>\n");
}

void AppendCategories(std::string* out, const Figures& total) {
  const int64_t in = DirectionBytes(total, 0);
  const int64_t sent = DirectionBytes(total, 1);
  out->append("<section id=\"categories\">\n<h2>Categories</h2>\n");
  // Two bars of 100 %, received over sent.
  constexpr int kBarLeft = 80;
  // Leaves 8 units free at the right edge: 1200 - 80 - 8 = 1112.
  constexpr int kBarWidth = kChartWidth - kBarLeft - 8;
  AppendFormat(out,
               "<svg class=\"chart\" viewBox=\"0 0 %d 64\" role=\"img\" "
               "aria-label=\"Share of each category in the bytes received "
               "and sent\">\n<g class=\"names\"><text x=\"%d\" y=\"20\">"
               "received</text><text x=\"%d\" y=\"50\">sent</text></g>\n",
               kChartWidth, kBarLeft - 6, kBarLeft - 6);
  for (int direction = 0; direction < 2; ++direction) {
    // Each bar is measured against its own direction, so both have full length even if far more
    // was received than sent. If a direction has no bytes, the loop below doesn't run and nothing
    // is divided by zero.
    const int64_t whole = direction == 0 ? in : sent;
    double x = kBarLeft;
    for (int c = 0; c < kCategoryCount && whole > 0; ++c) {
      // A category with a quarter of the bytes is 278 wide. The product is formed in double, as
      // kBarWidth times a large byte count could overflow an integer.
      double w = kBarWidth *
                 static_cast<double>(total.bytes[2 * c + direction]) /
                 static_cast<double>(whole);
      if (w <= 0) continue;
      // The bars are 22 high and start at 6 and 36, so they end at 28 and 58, within the view box
      // height of 64 and level with the two names.
      AppendFormat(out, "<path fill=\"%s\" d=\"M%.2f %dh%.2fv22h%.2fz\"/>\n",
                   kCategoryColours[c], x, 6 + 30 * direction, w, -w);
      // The next category starts where this one ends, so the widths add up to the full bar.
      x += w;
    }
  }
  out->append("</svg>\n");
  AppendCategoryLegend(out);
  // This table isn't marked sortable, and its headings carry no data-col: the rows keep the order
  // of the legend.
  out->append(
      "<table id=\"category-table\">\n<thead><tr><th class=\"name\">Category"
      "</th><th>Received</th><th>Share</th><th>Sent</th><th>Share</th></tr>"
      "</thead>\n<tbody>\n");
  for (int c = 0; c < kCategoryCount; ++c) {
    AppendFormat(out, "<tr><td class=\"name\">%s</td>", kCategoryNames[c]);
    AppendSizeCell(out, total.bytes[2 * c]);
    // Shares are taken of the direction's own sum, so each share column adds up to about 100 when
    // that direction has bytes.
    AppendShareCell(out, total.bytes[2 * c], in);
    AppendSizeCell(out, total.bytes[2 * c + 1]);
    AppendShareCell(out, total.bytes[2 * c + 1], sent);
    out->append("</tr>\n");
  }
  out->append("</tbody>\n</table>\n</section>\n");
}

void AppendPassNote(std::string* out, const RunModel& model) {
  uint64_t recognised = 0;
  for (uint64_t lines : model.pass.recognised) recognised += lines;
  out->append("<section id=\"pass\">\n<h2>What the pass saw</h2>\n<p>");
  AppendFormat(out,
               "<span id=\"lines\" data-v=\"%llu\">%llu</span> lines read, "
               "<span id=\"recognised\" data-v=\"%llu\">%llu</span> of them "
               "with a mailer message the tool reads; <span id=\"unlisted\" "
               "data-v=\"%llu\">%llu</span> transfers of categories outside "
               "the files-list filter (",
               static_cast<unsigned long long>(model.pass.lines),
               static_cast<unsigned long long>(model.pass.lines),
               static_cast<unsigned long long>(recognised),
               static_cast<unsigned long long>(recognised),
               static_cast<unsigned long long>(model.pass.unlisted),
               static_cast<unsigned long long>(model.pass.unlisted));
  // An empty filter is shown as "none", so the brackets are never left empty.
  AppendText(out,
             model.fileTypeFilter[0] != '\0' ? model.fileTypeFilter : "none");
  out->append("), counted in the figures all the same; ");
  // The undated day has an entry of its own in DayStats.days if it occurs, and then counts as a
  // day here.
  AppendFormat(out, "%llu days with sessions.</p>\n</section>\n",
               Wide(DayStats.days.size()));
}

}  // namespace

// Besides the model this reads the globals DayStats and Settings, so the pass must have filled
// them before the call. The page is returned as text and nothing is written.
std::string HtmlPageText(const RunModel& model) {
  Figures total;
  AddRecord(&total, model.totals, true);
  std::string page;
  // An estimate that saves copying while the page grows: 30 days reserve 126976 bytes. A longer
  // page still grows as needed.
  page.reserve(64 * 1024 + 2048 * DayStats.days.size());
  // No request leaves the page: the policy allows its own inline style and
  // script only, and the icon is empty.
  page.append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
      "img-src data:\">\n<meta name=\"viewport\" content=\"width=device-width"
      "\">\n<link rel=\"icon\" href=\"data:,\">\n<title>Mailer traffic ");
  AppendText(&page, model.start.date);
  page.append(" \u2013 ");
  AppendText(&page, model.end.date);
  page.append("</title>\n<style>");
  // The style, like the script further down, is appended as it is: in a format string its percent
  // signs would be taken for conversions.
  page.append(kPageStyle);
  page.append("</style>\n</head>\n<body>\n<main>\n");
  AppendHeader(&page, model, total);
  AppendDays(&page, total);
  AppendHours(&page);
  AppendLinks(&page, model);
  AppendCategories(&page, total);
  AppendPassNote(&page, model);
  AppendFormat(&page, "<p class=\"note\">%s. Version %s</p>\n", ProgramTitle,
               ProgramVersion);
  // The script stands after the content, so the tables are already in the document when it runs.
  page.append("</main>\n<script>");
  page.append(kPageScript);
  page.append("</script>\n</body>\n</html>\n");
  return page;
}

// The stream must be open for writing; it is neither opened nor closed here, which is left to the
// caller.
void WriteHtmlPage(PlatFile* stream, const RunModel& model) {
  PlatWrite(stream, HtmlPageText(model));
}
