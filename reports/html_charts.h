// The charts of the HTML page as inline SVG: bars stacked by series, each
// series one path whatever the number of bars, so that a year of days draws
// as fast as a week.
#ifndef KORVATH_REPORTS_HTML_CHARTS_H_
#define KORVATH_REPORTS_HTML_CHARTS_H_

#include <cstdint>
#include <string>
#include <vector>

// One series: its colour and a value per bar.
struct ChartSeries {
  const char* colour;  // "#0072B2"
  std::vector<int64_t> values;
};

// Column chart: bars stacked from the zero line, the up series upward and
// the down series (may be none) downward, on one scale. Bytes give axis
// labels as the text reports write sizes, counts plain numbers. labels: the
// text under each bar, of which as many are shown as fit.
struct ColumnChart {
  const char* title;  // the SVG's accessible name
  int width;          // of the view box, in pixels at 100 %
  int height;
  bool bytes;
  std::vector<std::string> labels = {};  // escaped already
  std::vector<ChartSeries> up = {};
  std::vector<ChartSeries> down = {};
  const char* upName = nullptr;    // axis note of the upward bars
  const char* downName = nullptr;  // and of the downward ones
};
void AppendColumnChart(std::string* out, const ColumnChart& chart);

// Bar chart: one horizontal bar per label, the series stacked left to
// right, the sum written after the bar; values are bytes.
struct BarChart {
  const char* title;
  int width;
  std::vector<std::string> labels;  // escaped already
  std::vector<ChartSeries> series;
};
void AppendBarChart(std::string* out, const BarChart& chart);

// The step between axis lines for a largest value, the smallest with which
// kAxisSteps steps reach it: 1, 2 or 5 times a power of ten for counts, a
// power of two for bytes.
constexpr int kAxisSteps = 4;
int64_t AxisStep(int64_t largest, bool bytes);

#endif  // KORVATH_REPORTS_HTML_CHARTS_H_
