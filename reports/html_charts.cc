// The SVG charts of the HTML page.
#include "reports/html_charts.h"

#include <algorithm>
#include <string>

#include "reports/html_text.h"
#include "stats/traffic.h"

namespace {

constexpr int kLeft = 56;  // room for the axis labels
constexpr int kRight = 8;
constexpr int kTop = 8;
constexpr int kLabelRoom = 20;     // under the bars
constexpr int kLabelWidth = 56;    // one bar label's room, in pixels
constexpr double kBarShare = 0.8;  // of each bar's slot

void AppendAxisValue(std::string* out, uint64_t value, bool bytes) {
  if (bytes) {
    AppendSize(out, static_cast<int64_t>(value));
  } else {
    out->append(std::to_string(value));
  }
}

int64_t StackTop(const std::vector<ChartSeries>& series, size_t bar) {
  int64_t sum = 0;
  for (const ChartSeries& one : series) {
    if (bar < one.values.size() && one.values[bar] > 0) {
      sum = AddBytes(sum, one.values[bar]);
    }
  }
  return sum;
}

int64_t Largest(const std::vector<ChartSeries>& series, size_t bars) {
  int64_t largest = 0;
  for (size_t bar = 0; bar < bars; ++bar) {
    largest = std::max(largest, StackTop(series, bar));
  }
  return largest;
}

// The paths of stacked series, one per series: "M x y h w v h h -w z" for
// each bar, upward (sign -1) or downward (sign 1) from the zero line.
void AppendStackPaths(std::string* out, const std::vector<ChartSeries>& series,
                      size_t bars, double zeroY, double scale, int sign,
                      double slot) {
  std::vector<double> base(bars, 0.0);
  const double barWidth = std::max(slot * kBarShare, 0.5);
  for (const ChartSeries& one : series) {
    AppendFormat(out, "<path fill=\"%s\" d=\"", one.colour);
    for (size_t bar = 0; bar < bars && bar < one.values.size(); ++bar) {
      if (one.values[bar] <= 0) continue;
      double h = static_cast<double>(one.values[bar]) * scale;
      double x =
          kLeft + slot * static_cast<double>(bar) + (slot - barWidth) / 2;
      double y = zeroY + sign * base[bar];
      AppendFormat(out, "M%.1f %.2fh%.2fv%.2fh%.2fz", x, y, barWidth, sign * h,
                   -barWidth);
      base[bar] += h;
    }
    out->append("\"/>\n");
  }
}

// Steps of an axis up to a value, the last one cut short counted whole; a
// sum near the 64-bit limit can't overflow here.
int64_t StepsUpTo(int64_t value, int64_t step) {
  if (value <= 0) return 0;
  return value / step + (value % step != 0 ? 1 : 0);
}

}  // namespace

int64_t AxisStep(int64_t largest, bool bytes) {
  if (largest <= 0) return 1;
  auto steps = [largest](int64_t step) { return StepsUpTo(largest, step); };
  if (bytes) {
    // Powers of two, so that the steps meet the K and M the sizes are
    // written in: 256K, 512K, 768K, 1.00M.
    int64_t step = 1;
    while (steps(step) > kAxisSteps) step *= 2;
    return step;
  }
  for (int64_t power = 1;; power *= 10) {
    for (int64_t multiple : {1, 2, 5}) {
      if (steps(power * multiple) <= kAxisSteps) return power * multiple;
    }
  }
}

void AppendColumnChart(std::string* out, const ColumnChart& chart) {
  const size_t bars = chart.labels.size();
  const int64_t upMax = Largest(chart.up, bars);
  const int64_t downMax = Largest(chart.down, bars);
  const int64_t step = AxisStep(std::max(upMax, downMax), chart.bytes);
  const int64_t upSteps = std::max<int64_t>(1, StepsUpTo(upMax, step));
  const int64_t downSteps =
      chart.down.empty() ? 0 : std::max<int64_t>(1, StepsUpTo(downMax, step));
  const double plotWidth = chart.width - kLeft - kRight;
  const double plotHeight = chart.height - kTop - kLabelRoom;
  // In doubles and unsigned values: a few steps near the 64-bit limit pass
  // it.
  const double stepHeight = static_cast<double>(step);
  const double scale =
      plotHeight / (static_cast<double>(upSteps + downSteps) * stepHeight);
  const double zeroY = kTop + static_cast<double>(upSteps) * stepHeight * scale;
  const double slot =
      bars == 0 ? plotWidth : plotWidth / static_cast<double>(bars);

  AppendFormat(out,
               "<svg class=\"chart\" viewBox=\"0 0 %d %d\" role=\"img\" "
               "aria-label=\"%s\">\n",
               chart.width, chart.height, chart.title);
  // Grid lines and their values, up and down from the zero line.
  out->append("<g class=\"axis\">\n");
  for (int64_t i = -downSteps; i <= upSteps; ++i) {
    double y = zeroY - static_cast<double>(i) * stepHeight * scale;
    AppendFormat(out,
                 "<path d=\"M%d %.2fH%d\" class=\"%s\"/><text x=\"%d\" "
                 "y=\"%.2f\">",
                 kLeft, y, chart.width - kRight, i == 0 ? "zero" : "grid",
                 kLeft - 4, y + 4);
    AppendAxisValue(
        out,
        static_cast<uint64_t>(i < 0 ? -i : i) * static_cast<uint64_t>(step),
        chart.bytes);
    out->append("</text>\n");
  }
  if (chart.upName != nullptr) {
    AppendFormat(out,
                 "<text class=\"note\" x=\"%d\" y=\"%d\">%s \u25B2</text>\n",
                 kLeft + 4, kTop + 12, chart.upName);
  }
  if (!chart.down.empty() && chart.downName != nullptr) {
    AppendFormat(out,
                 "<text class=\"note\" x=\"%d\" y=\"%.2f\">%s \u25BC</text>\n",
                 kLeft + 4, kTop + plotHeight - 4, chart.downName);
  }
  out->append("</g>\n");
  AppendStackPaths(out, chart.up, bars, zeroY, scale, -1, slot);
  AppendStackPaths(out, chart.down, bars, zeroY, scale, 1, slot);
  // As many labels as fit, every nth, centred under their bars.
  size_t every = 1;
  while (static_cast<double>(every) * slot < kLabelWidth && every < bars) {
    every += every < 7 ? 1 : 7;
  }
  out->append("<g class=\"labels\">\n");
  for (size_t bar = 0; bar < bars; bar += every) {
    AppendFormat(out, "<text x=\"%.1f\" y=\"%d\">",
                 kLeft + slot * (static_cast<double>(bar) + 0.5),
                 chart.height - 6);
    out->append(chart.labels[bar]);
    out->append("</text>\n");
  }
  out->append("</g>\n</svg>\n");
}

void AppendBarChart(std::string* out, const BarChart& chart) {
  constexpr int kRowHeight = 22;
  constexpr int kNameRoom = 150;
  constexpr int kSumRoom = 64;
  const size_t bars = chart.labels.size();
  const int height = static_cast<int>(bars) * kRowHeight + 4;
  const int64_t largest = Largest(chart.series, bars);
  const double scale = largest <= 0 ? 0.0
                                    : (chart.width - kNameRoom - kSumRoom) /
                                          static_cast<double>(largest);
  AppendFormat(out,
               "<svg class=\"chart bars\" viewBox=\"0 0 %d %d\" role=\"img\" "
               "aria-label=\"%s\">\n<g class=\"names\">\n",
               chart.width, height, chart.title);
  for (size_t bar = 0; bar < bars; ++bar) {
    AppendFormat(out, "<text x=\"%d\" y=\"%d\">", kNameRoom - 6,
                 static_cast<int>(bar) * kRowHeight + 16);
    out->append(chart.labels[bar]);
    out->append("</text>\n");
  }
  out->append("</g>\n");
  std::vector<double> base(bars, 0.0);
  for (const ChartSeries& one : chart.series) {
    AppendFormat(out, "<path fill=\"%s\" d=\"", one.colour);
    for (size_t bar = 0; bar < bars && bar < one.values.size(); ++bar) {
      if (one.values[bar] <= 0) continue;
      double w = static_cast<double>(one.values[bar]) * scale;
      AppendFormat(out, "M%.2f %dh%.2fv16h%.2fz", kNameRoom + base[bar],
                   static_cast<int>(bar) * kRowHeight + 3, w, -w);
      base[bar] += w;
    }
    out->append("\"/>\n");
  }
  out->append("<g class=\"sums\">\n");
  for (size_t bar = 0; bar < bars; ++bar) {
    AppendFormat(out, "<text x=\"%.2f\" y=\"%d\">", kNameRoom + base[bar] + 6,
                 static_cast<int>(bar) * kRowHeight + 16);
    AppendSize(out, StackTop(chart.series, bar));
    out->append("</text>\n");
  }
  out->append("</g>\n</svg>\n");
}
