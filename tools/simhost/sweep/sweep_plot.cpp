/*
 * Draws a sweep as an SVG page with its panels one below the other. WriteSweepPlot picks the axes
 * that get a panel, SeriesFor groups the table's rows into that panel's lines, and PlaceLegend
 * finds how many rows their labels need. The page's height follows from all of these, so every
 * layout is finished before the SvgWriter is made, and DrawPanel only scales and draws. The table
 * must have been collected from the same plan, since a row's settings are matched to the axes by
 * index.
 */
#include "tools/simhost/sweep/sweep_plot.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "tools/simhost/pictures/plot_scale.h"
#include "tools/simhost/pictures/svg_document.h"

namespace simhost::sweep {
namespace {

using pictures::AxisRange;
using pictures::SvgPoint;
using pictures::SvgWriter;

constexpr double kWidth = 900.0;
constexpr double kLeft = 100.0;
constexpr double kRight = kWidth - 40.0;
constexpr double kPanelHeight = 320.0;
constexpr double kPanelGap = 90.0;
constexpr double kFont = 14.0;
constexpr const char* kSeriesColours[] = {"#0060b0", "#d62728", "#2e8b2e", "#7b3fa0", "#e06c00", "#8c6d31"};

// The whole text has to be a number: "5" is one, while "5m", " 5", "+5" and an empty text are not.
std::optional<double> Number(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
  return value;
}

// The values over the seeds at one point of a line.
struct Point {
  std::vector<double> values;
  // Needs at least one value, or it divides by zero. SeriesFor keeps to this by making a point
  // only when it has a value to put in.
  double Mean() const {
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
  }
};

// A line: the runs that share every setting but the panel's.
struct Series {
  std::string label;
  std::map<std::size_t, Point> points;  // by the index of the panel setting's value
};

// Texts, booleans and nulls count as no figure, just like a key the run does not have.
std::optional<double> FigureOf(const Row& row, const std::string& figure) {
  const auto found = row.figures.find(figure);
  if (found == row.figures.end() || found->second.kind != Figure::Kind::kNumber) return std::nullopt;
  return found->second.number;
}

// Rows with the same label form one line. The label names every other axis that has two or more
// values; one with a single value would read the same on every line. With a=1,2 and b=x,y the
// panel of `a` has the lines "b=x" and "b=y", and a lone axis gives one line with an empty label.
std::vector<Series> SeriesFor(const Plan& plan, const Table& table, std::size_t axis, const std::string& figure) {
  std::map<std::string, Series> byLabel;
  // The map sorts by label; this keeps the order in which the labels first appear, which settles
  // the lines' colours and legend places.
  std::vector<std::string> order;
  for (const Row& row : table.rows) {
    std::string label;
    for (std::size_t a = 0; a < plan.axes.size(); ++a) {
      if (a == axis || plan.axes[a].values.size() < 2) continue;
      label += (label.empty() ? "" : ", ") + row.run->settings[a].first + "=" + row.run->settings[a].second;
    }
    const std::vector<std::string>& values = plan.axes[axis].values;
    // A value given twice on the axis is found at its first place, so the runs of both share one
    // point.
    const std::size_t at = static_cast<std::size_t>(
        std::find(values.begin(), values.end(), row.run->settings[axis].second) - values.begin());
    // The line is entered before its figure is looked up, so one whose runs all lack the figure
    // still keeps its place and colour, only without points.
    auto [it, added] = byLabel.try_emplace(label, Series{label, {}});
    if (added) order.push_back(label);
    const std::optional<double> v = FigureOf(row, figure);
    if (v) it->second.points[at].values.push_back(*v);
  }
  std::vector<Series> series;
  for (const std::string& label : order) series.push_back(std::move(byLabel[label]));
  return series;
}

// One panel: the figure against the setting of `axis`.
// Where each line's label goes in the row(s) above its panel: a swatch of
// its colour, then its text, wrapped at the panel's width.
struct Legend {
  std::vector<SvgPoint> places;  // the swatch's left end, x and row
  int rows = 0;
};

constexpr double kLegendRow = 20.0;
constexpr double kSwatch = 22.0;
constexpr double kLegendFont = 13.0;

Legend PlaceLegend(const std::vector<Series>& series) {
  Legend legend;
  // A single line needs no telling apart, so it gets no places and no rows; DrawPanel then skips
  // its legend.
  if (series.size() < 2) return legend;
  double x = kLeft;
  legend.rows = 1;
  for (const Series& s : series) {
    const double width = kSwatch + 6 + pictures::EstimatedTextWidth(s.label, kLegendFont);
    // Labels whose width comes to 328 start at 100 and 448; a third would start at 796 and pass
    // the right edge at 860, so it opens a new row. The test on `kLeft` keeps a label wider than
    // the panel from leaving an empty row before it.
    if (x > kLeft && x + width > kRight) {
      x = kLeft;
      ++legend.rows;
    }
    legend.places.push_back({x, static_cast<double>(legend.rows - 1)});
    x += width + 20;
  }
  return legend;
}

// A panel's lines, their legend and where it all goes.
struct PanelLayout {
  std::size_t axis = 0;
  std::vector<Series> series;
  Legend legend;
  double legendTop = 0.0;
  double top = 0.0;
};

void DrawPanel(SvgWriter& svg, const Plan& plan, const PanelLayout& panel, const std::string& figure) {
  const std::size_t axis = panel.axis;
  const double top = panel.top;
  const Axis& swept = plan.axes[axis];
  // Numbers stand at their value; anything else at even steps in the given order.
  std::vector<double> at(swept.values.size());
  bool numeric = true;
  for (std::size_t i = 0; i < swept.values.size(); ++i) {
    const std::optional<double> v = Number(swept.values[i]);
    numeric = numeric && v.has_value();
    at[i] = v.value_or(0.0);
  }
  // A single value that is no number moves the whole axis to even steps: "1,2,off" stands at 0, 1
  // and 2.
  if (!numeric) {
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = static_cast<double>(i);
  }
  const auto [lowX, highX] = std::minmax_element(at.begin(), at.end());
  // Values 10 and 20 get 0.8 on each side, so the axis runs from 9.2 to 20.8. A lone 5 runs from
  // 4.5 to 5.5, because without the 0.5 the division in `X` would be by zero.
  const double padX = *highX > *lowX ? (*highX - *lowX) * 0.08 : 0.5;
  const double x0 = *lowX - padX, x1 = *highX + padX;
  const std::vector<Series>& series = panel.series;
  double lowY = 0.0, highY = 0.0;
  // Lets the first point set both ends, so that values far from 0 do not stretch the range down to
  // it. With no points at all both ends stay 0.
  bool any = false;
  for (const Series& s : series) {
    for (const auto& [i, p] : s.points) {
      const auto [lo, hi] = std::minmax_element(p.values.begin(), p.values.end());
      lowY = any ? std::min(lowY, *lo) : *lo;
      highY = any ? std::max(highY, *hi) : *hi;
      any = true;
    }
  }
  const AxisRange y = pictures::RoundRange(lowY, highY, 6, 1.0);
  const double bottom = top + kPanelHeight;
  auto X = [&](double v) { return kLeft + (v - x0) / (x1 - x0) * (kRight - kLeft); };
  // SVG's y grows downwards, so the range's low end lies at `bottom` and its high end at `top`.
  auto Y = [&](double v) { return bottom - (v - y.low) / (y.high - y.low) * kPanelHeight; };

  svg.Open("g", {{"class", "grid"}, {"stroke", "#dddddd"}, {"stroke-width", 1.0}});
  for (double v : y.Ticks()) svg.Empty("line", {{"x1", kLeft, 1}, {"y1", Y(v), 1}, {"x2", kRight, 1}, {"y2", Y(v), 1}});
  svg.Close();
  svg.Empty("rect", {{"x", kLeft, 1},
                     {"y", top, 1},
                     {"width", kRight - kLeft, 1},
                     {"height", kPanelHeight, 1},
                     {"fill", "none"},
                     {"stroke", "#444444"}});
  svg.Open("g", {{"class", "value-ticks"}, {"font-size", 13.0}, {"text-anchor", "end"}});
  for (double v : y.Ticks()) svg.Text(kLeft - 8, Y(v) + 4.5, pictures::SvgNumber(v, y.Decimals()));
  svg.Close();
  svg.Open("g", {{"class", "setting-ticks"}, {"font-size", 13.0}, {"text-anchor", "middle"}});
  for (std::size_t i = 0; i < at.size(); ++i) svg.Text(X(at[i]), bottom + 20, swept.values[i]);
  svg.Close();
  svg.Text((kLeft + kRight) / 2, bottom + 46, swept.key,
           {{"class", "setting-title"}, {"font-size", kFont}, {"text-anchor", "middle"}});
  // Written at the origin so that the rotation turns the text about its own anchor; the
  // translation then carries it to the left of the panel, halfway up.
  svg.Text(0, 0, figure,
           {{"class", "figure-title"},
            {"font-size", kFont},
            {"text-anchor", "middle"},
            {"transform", "translate(" + pictures::SvgNumber(kLeft - 62, 1) + " " +
                              pictures::SvgNumber(top + kPanelHeight / 2, 1) + ") rotate(-90)"}});

  // Colours go by the line's place and come round again at the seventh. The sideways shift is
  // centred on the value: two lines stand at -3 and 3, three at -6, 0 and 6.
  for (std::size_t s = 0; s < series.size(); ++s) {
    const char* colour = kSeriesColours[s % std::size(kSeriesColours)];
    // Lines of one panel stand a little apart, so their bars do not hide each other.
    const double shift = (static_cast<double>(s) - static_cast<double>(series.size() - 1) / 2.0) * 6.0;
    svg.Open("g", {{"class", "series"}, {"stroke", colour}, {"fill", colour}, {"stroke-width", 2.0}});
    std::vector<SvgPoint> means;
    for (const auto& [i, p] : series[s].points) {
      const double px = X(at[i]) + shift;
      // The points hold at least one value, so both iterators can be read. With one value the bar
      // has no length and its two caps fall together.
      const auto [lo, hi] = std::minmax_element(p.values.begin(), p.values.end());
      svg.Empty("line", {{"class", "spread"}, {"x1", px, 1}, {"y1", Y(*lo), 1}, {"x2", px, 1}, {"y2", Y(*hi), 1}});
      for (double end : {*lo, *hi}) {
        svg.Empty("line", {{"x1", px - 6, 1}, {"y1", Y(end), 1}, {"x2", px + 6, 1}, {"y2", Y(end), 1}});
      }
      // Points come in the order the values were given, which for "3,1,2" is not left to right,
      // hence the sort before the line is drawn.
      means.push_back({px, Y(p.Mean())});
    }
    // The means joined in the order of the setting's values on the axis.
    std::sort(means.begin(), means.end(), [](const SvgPoint& a, const SvgPoint& b) { return a.x < b.x; });
    svg.Polyline(means, {{"class", "mean-line"}});
    // Drawn after the line, so the dots lie on top of it.
    for (const SvgPoint& m : means)
      svg.Empty("circle", {{"class", "mean"}, {"cx", m.x, 1}, {"cy", m.y, 1}, {"r", 4.5}});
    svg.Close();
    // `place.y` is a row number, not a coordinate: row 0 has its baseline 14 below `legendTop`,
    // row 1 at 34.
    if (s < panel.legend.places.size()) {
      const SvgPoint place = panel.legend.places[s];
      const double baseline = panel.legendTop + kLegendRow * place.y + 14;
      svg.Empty("line", {{"x1", place.x, 1},
                         {"y1", baseline - 4.5, 1},
                         {"x2", place.x + kSwatch, 1},
                         {"y2", baseline - 4.5, 1},
                         {"stroke", colour},
                         {"stroke-width", 2.5}});
      svg.Text(place.x + kSwatch + 6, baseline, series[s].label,
               {{"class", "series-label"}, {"font-size", kLegendFont}, {"fill", colour}});
    }
  }
}

}  // namespace

// Asks through FigureOf, as SeriesFor does, so a yes here means the plot has at least one value to
// draw if a setting was swept.
bool HasNumber(const Table& table, const std::string& figure) {
  return std::any_of(table.rows.begin(), table.rows.end(),
                     [&](const Row& row) { return FigureOf(row, figure).has_value(); });
}

void WriteSweepPlot(const Plan& plan, const Table& table, const std::string& figure, std::ostream& out) {
  // A panel for each setting that takes more than one value; for the first
  // when none does.
  std::vector<std::size_t> panels;
  for (std::size_t a = 0; a < plan.axes.size(); ++a) {
    if (plan.axes[a].values.size() > 1) panels.push_back(a);
  }
  if (panels.empty() && !plan.axes.empty()) panels.push_back(0);
  const std::string title = figure + " over " + std::to_string(plan.seeds) + (plan.seeds == 1 ? " seed" : " seeds") +
                            ": " + plan.scenario.filename().string();
  std::vector<PanelLayout> layouts;
  // Leaves room for the title at 30 and the note at 54.
  double cursor = 76.0;
  for (std::size_t axis : panels) {
    // The reference holds only until the next `emplace_back`, which may move the layouts.
    PanelLayout& layout = layouts.emplace_back();
    layout.axis = axis;
    layout.series = SeriesFor(plan, table, axis, figure);
    layout.legend = PlaceLegend(layout.series);
    layout.legendTop = cursor;
    // With one legend row the first panel's top is 76 + 20 + 8 = 104 and the next cursor 104 + 320
    // + 90 = 514; without a legend the top is 80. The gap also holds the tick labels and the
    // setting's name under the panel.
    layout.top = cursor + kLegendRow * layout.legend.rows + (layout.legend.rows > 0 ? 8.0 : 4.0);
    cursor = layout.top + kPanelHeight + kPanelGap;
  }
  // Without axes there are no panels, and the page only has to hold the message at 110.
  const double height = panels.empty() ? 160.0 : cursor;
  SvgWriter svg(out, kWidth, height, title);
  svg.Text(kLeft, 30.0, title, {{"class", "title"}, {"font-size", 20.0}, {"font-weight", "bold"}});
  svg.Text(kLeft, 54.0,
           plan.seeds > 1 ? "dots: the mean over the seeds; bars: from the lowest seed's value to the highest"
                          : "dots: each run's value",
           {{"class", "legend"}, {"font-size", 13.0}, {"fill", "#444444"}});
  if (panels.empty()) {
    svg.Text(kLeft, 110, "no setting was swept", {{"font-size", kFont}});
  }
  for (const PanelLayout& layout : layouts) DrawPanel(svg, plan, layout, figure);
  svg.Finish();
}

}  // namespace simhost::sweep
