/*
 * Turns a flight record into one SVG page: three panels over a shared time axis, crossed by
 * labelled lines for the flight's events. WriteFlightChart first scans the samples for each
 * quantity's range, collects the marks, and lays out label lanes and panels from the top down.
 * Only then does it create the writer and draw from back to front: grids, reference lines, data,
 * marks. Usable filters what feeds the ranges and the lines, and Panel and TimeAxis turn values
 * into pixels, clamped to their ranges.
 */
#include "tools/simhost/record/flight_chart.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/simhost/record/colours.h"
#include "tools/simhost/record/plot_scale.h"
#include "tools/simhost/record/svg_document.h"

namespace simhost::record {
namespace {

constexpr const char* kNeedleColour = "#7b3fa0";
constexpr const char* kTemperatureColour = "#e06c00";
constexpr const char* kFieldColour = "#8c6d31";
constexpr const char* kMomentColour = "#404040";
constexpr const char* kWeatherColour = "#008080";

constexpr double kWidth = 1100.0;
constexpr double kLeft = 90.0;
constexpr double kRight = kWidth - 30.0;
constexpr double kLaneHeight = 19.0;
constexpr int kMaxLanes = 5;
constexpr double kPanelGap = 28.0;
constexpr double kFont = 14.0;
// Beyond this a value is broken, not an altitude or a rate.
constexpr double kLargest = 1e7;

// The limit is exclusive and applies to seconds as well as to altitudes, rates and temperatures;
// infinities fail the comparison too.
bool Usable(double v) { return std::abs(v) < kLargest; }  // false for NaN too

// One plot area and its scale. With top 100, height 300 and a range of 0 to 3000, the value 1000
// lands at 100 + 2000 / 3000 * 300 = 300. The range must have high above low, as Y divides by
// their difference.
struct Panel {
  double top = 0.0;
  double height = 0.0;
  AxisRange range;
  double Y(double v) const {
    const double clamped = std::clamp(v, range.low, range.high);
    return top + (range.high - clamped) / (range.high - range.low) * height;
  }
  double Bottom() const { return top + height; }
};

// The horizontal scale, kept in minutes while X takes seconds. The plot is 1070 - 90 = 980 pixels
// wide, so on an axis of 0 to 10 minutes, 150 s is 2.5 min and lands at 90 + 0.25 * 980 = 335.
struct TimeAxis {
  AxisRange minutes;
  double X(double seconds) const {
    const double m = std::clamp(seconds / 60.0, minutes.low, minutes.high);
    return kLeft + (m - minutes.low) / (minutes.high - minutes.low) * (kRight - kLeft);
  }
};

// The smallest and largest usable values of a quantity over the samples.
class Extent {
 public:
  void Add(double v) {
    if (!Usable(v)) return;
    low_ = any_ ? std::min(low_, v) : v;
    high_ = any_ ? std::max(high_, v) : v;
    any_ = true;
  }
  double Low() const { return low_; }
  double High() const { return high_; }
  AxisRange Round(int ticks, double minimumSpan, double fallback) const {
    return any_ ? RoundRange(low_, high_, ticks, minimumSpan) : RoundRange(fallback, fallback, ticks, minimumSpan);
  }

 private:
  double low_ = 0.0, high_ = 0.0;
  bool any_ = false;
};

// One value per sample or none (a gap in the line).
using Pick = std::optional<double> (*)(const FrameSample&);

std::optional<double> GliderAltitude(const FrameSample& s) { return s.user.position.altitude; }
std::optional<double> TugAltitude(const FrameSample& s) {
  return s.tug.present ? std::optional<double>(s.tug.position.altitude) : std::nullopt;
}
std::optional<double> Needle(const FrameSample& s) {
  return s.hasNeedle ? std::optional<double>(s.needle) : std::nullopt;
}
std::optional<double> SurfaceTemperature(const FrameSample& s) { return s.weather.surfaceTemperature; }

// The lines of one quantity in pixels, a gap wherever it has no usable value.
// Within a pixel column only the first, lowest, highest and last values
// are kept, in the order they came, so spikes survive and the file stays small.
std::vector<std::vector<SvgPoint>> Lines(const std::vector<FrameSample>& samples, Pick pick, const TimeAxis& time,
                                         const Panel& panel) {
  // Each inner vector is one unbroken run. A sample without a usable value or time ends the run,
  // and the next good one starts another.
  std::vector<std::vector<SvgPoint>> lines;
  // The column's first, lowest, highest and last points, and which of the
  // lowest and highest came first.
  struct Column {
    long index = 0;
    SvgPoint first, low, high, last;
    bool lowFirst = true;
  };
  std::optional<Column> column;
  // The run being added to, null after a gap. It points into `lines`, whose growth may move the
  // elements, so it is set afresh at every emplace_back.
  std::vector<SvgPoint>* line = nullptr;
  // Skips a point equal to the one before it, so a column holding a single sample yields one point
  // and not four.
  const auto add = [&](const SvgPoint& p) {
    if (line->empty() || line->back().x != p.x || line->back().y != p.y) line->push_back(p);
  };
  // Writes the pending column to the current run, at most four points. Screen heights 200, 210,
  // 190, 205 in one column make 210 the lowest value and 190 the highest, the lowest first, and
  // come out unchanged.
  const auto flush = [&] {
    if (!column) return;
    add(column->first);
    add(column->lowFirst ? column->low : column->high);
    add(column->lowFirst ? column->high : column->low);
    add(column->last);
    column.reset();
  };
  for (const FrameSample& s : samples) {
    const std::optional<double> v = pick(s);
    if (!v || !Usable(*v) || !Usable(s.simSeconds)) {
      // The column must be written before the run is let go, because flush adds through `line`.
      flush();
      line = nullptr;
      continue;
    }
    const SvgPoint p{time.X(s.simSeconds), panel.Y(*v)};
    const long index = std::lround(std::floor(p.x));
    if (column && column->index != index) flush();
    // A pending column implies a current run, since the gap branch above clears both.
    if (line == nullptr) line = &lines.emplace_back();
    if (!column) {
      column = Column{index, p, p, p, p, true};
      continue;
    }
    // Screen y grows downwards: the lowest value has the largest y.
    if (p.y > column->low.y) {
      column->low = p;
      column->lowFirst = false;  // the highest so far came before it
    } else if (p.y < column->high.y) {
      column->high = p;
      column->lowFirst = true;
    }
    column->last = p;
  }
  // The last column has no successor to flush it.
  flush();
  return lines;
}

struct Mark {
  double seconds;
  std::string label;
  const char* colour;
};

// Gathers the events that happened and have a usable time, in time order. An absent moment simply
// gives no mark.
std::vector<Mark> Marks(const FlightRecord& record) {
  std::vector<Mark> marks;
  const auto add = [&](const std::optional<Moment>& m, const char* label, const char* colour) {
    if (m && Usable(m->simSeconds)) marks.push_back({m->simSeconds, label, colour});
  };
  add(record.towStart, "tow start", kMomentColour);
  add(record.release, "release", kMomentColour);
  add(record.tugTouchdown, "tow aircraft touchdown", kTugColour);
  add(record.tugStopped, "tow aircraft stop", kTugColour);
  add(record.userTouchdown, "glider touchdown", kGliderColour);
  // The first entry is the setting the flight began with.
  for (std::size_t i = 1; i < record.weather.size(); ++i) {
    if (Usable(record.weather[i].simSeconds))
      marks.push_back({record.weather[i].simSeconds, "weather change", kWeatherColour});
  }
  // PlaceMarks fills the lanes from left to right and relies on this order. Being stable, the sort
  // leaves marks of equal time as they were added, a release before a weather change.
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.seconds < b.seconds; });
  return marks;
}

// Each mark's label goes in the first lane above the panels where it fits
// beside the labels already there.
struct PlacedMark {
  // Points into the vector given to PlaceMarks, which must stay alive and unchanged while the
  // placed marks are used.
  const Mark* mark;
  double x;
  int lane;
  bool toTheLeft;  // the label ends at the line rather than starting there
};

// Greedy placement: each mark takes the topmost lane whose last label ends more than 6 pixels
// before its own begins. The count of lanes reached goes out through lanesUsed, 0 without marks,
// and decides how far down the panels start.
std::vector<PlacedMark> PlaceMarks(const std::vector<Mark>& marks, const TimeAxis& time, int& lanesUsed) {
  std::vector<PlacedMark> placed;
  double laneEnd[kMaxLanes];
  std::fill(std::begin(laneEnd), std::end(laneEnd), -1e9);
  lanesUsed = 0;
  for (const Mark& m : marks) {
    const double x = time.X(m.seconds);
    const double w = EstimatedTextWidth(m.label, kFont) + 4;
    // A label that would pass the page's right side is turned to the left of its line: at x 1000
    // with w 120 it would reach 1120, beyond 1096, so it takes 880 to 1000.
    const bool left = x + w > kWidth - 4;
    const double from = left ? x - w : x, to = left ? x : x + w;
    int lane = 0;
    for (int i = 0; i < kMaxLanes; ++i) {
      if (laneEnd[i] < from - 6) {
        lane = i;
        break;
      }
      // Tracks the lane that ends earliest, which matters only if no lane turns out free; a free
      // one overrides it above.
      if (laneEnd[i] < laneEnd[lane]) lane = i;  // all full: the one that ends first
    }
    // The end never moves back, as a label put in a full lane may finish before the one already
    // there.
    laneEnd[lane] = std::max(laneEnd[lane], to);
    lanesUsed = std::max(lanesUsed, lane + 1);
    placed.push_back({&m, x, lane, left});
  }
  return placed;
}

// The panel's grid, tick labels (in a group of class `name`-ticks), title and
// frame.
void DrawValueAxis(SvgWriter& svg, const Panel& panel, const TimeAxis& time, const std::string& name,
                   std::initializer_list<std::string_view> titleLines) {
  svg.Open("g", {{"stroke", "#e4e4e4"}, {"stroke-width", 1.0}});
  for (const double m : time.minutes.Ticks()) {
    const double x = time.X(m * 60.0);
    svg.Empty("line", {{"x1", x, 1}, {"y1", panel.top, 1}, {"x2", x, 1}, {"y2", panel.Bottom(), 1}});
  }
  for (const double v : panel.range.Ticks()) {
    const double y = panel.Y(v);
    svg.Empty("line", {{"x1", kLeft, 1}, {"y1", y, 1}, {"x2", kRight, 1}, {"y2", y, 1}});
  }
  svg.Close();
  svg.Open("g", {{"class", name + "-ticks"}, {"font-size", 13.0}, {"text-anchor", "end"}});
  for (const double v : panel.range.Ticks()) {
    svg.Text(kLeft - 8, panel.Y(v) + 4.5, SvgNumber(v, panel.range.Decimals()));
  }
  svg.Close();
  // Read from the bottom up, one line or two beside each other.
  const double middle = panel.top + panel.height / 2;
  double x = titleLines.size() == 1 ? 24.0 : 16.0;
  for (const std::string_view line : titleLines) {
    // Written at the origin and moved by the transform, so the rotation turns the text about its
    // own middle rather than swinging it across the page.
    svg.Text(0, 0, line,
             {{"font-size", kFont},
              {"text-anchor", "middle"},
              {"transform", "translate(" + SvgNumber(x, 1) + "," + SvgNumber(middle, 1) + ") rotate(-90)"}});
    x += 18.0;
  }
  svg.Empty("rect", {{"x", kLeft, 1},
                     {"y", panel.top, 1},
                     {"width", kRight - kLeft, 1},
                     {"height", panel.height, 1},
                     {"fill", "none"},
                     {"stroke", "#999999"}});
}

// One polyline per run, so a gap in the data stays a gap on the page.
void DrawLines(SvgWriter& svg, const std::vector<std::vector<SvgPoint>>& lines, const char* cls, const char* colour,
               double width) {
  for (const auto& line : lines) {
    svg.Polyline(line, {{"class", cls}, {"stroke", colour}, {"stroke-width", width}, {"stroke-linejoin", "round"}});
  }
}

void DrawLegend(SvgWriter& svg, double y, bool tug) {
  struct Entry {
    const char* text;
    const char* colour;
    const char* dash;
  };
  std::vector<Entry> entries{{"glider", kGliderColour, "none"}};
  if (tug) entries.push_back({"tow aircraft", kTugColour, "none"});
  entries.push_back({"field elevation", kFieldColour, "8 5"});
  double width = 0.0;
  for (const Entry& e : entries) width += 34 + EstimatedTextWidth(e.text, kFont) + 20;
  // Gives back the 20 pixels of spacing counted after the last entry, so the legend ends at the
  // plot's right edge.
  double x = kRight - width + 20;
  for (const Entry& e : entries) {
    svg.Empty("line", {{"x1", x, 1},
                       {"y1", y - 5, 1},
                       {"x2", x + 26, 1},
                       {"y2", y - 5, 1},
                       {"stroke", e.colour},
                       {"stroke-width", 2.5},
                       {"stroke-dasharray", e.dash}});
    svg.Text(x + 32, y, e.text, {{"font-size", kFont}});
    x += 34 + EstimatedTextWidth(e.text, kFont) + 20;
  }
}

}  // namespace

void WriteFlightChart(const FlightRecord& record, std::ostream& out) {
  const std::vector<FrameSample>& samples = record.samples;
  const double field = Usable(record.fieldElevationFeet) ? record.fieldElevationFeet : 0.0;

  Extent seconds, altitude, needle, temperature;
  // These seeds count the start of the flight, the field elevation and the needle's zero into the
  // scales whatever the samples hold.
  seconds.Add(0.0);
  altitude.Add(field);
  needle.Add(0.0);
  bool anyTug = false;
  for (const FrameSample& s : samples) {
    seconds.Add(s.simSeconds);
    altitude.Add(s.user.position.altitude);
    if (s.tug.present) {
      altitude.Add(s.tug.position.altitude);
      anyTug = true;
    }
    if (s.hasNeedle) needle.Add(s.needle);
    temperature.Add(s.weather.surfaceTemperature);
  }
  const std::vector<Mark> marks = Marks(record);
  // An event may fall outside the sampled time; the axis stretches to it rather than pin its line
  // to an edge.
  for (const Mark& m : marks) seconds.Add(m.seconds);

  // Round minutes from the start of the flight, at least one of them.
  TimeAxis time;
  const double firstMinute = seconds.Low() / 60.0;
  time.minutes = RoundRange(firstMinute, std::max(seconds.High() / 60.0, firstMinute + 1.0), 10, 1.0);
  int lanes = 0;
  const std::vector<PlacedMark> placed = PlaceMarks(marks, time, lanes);

  // The first label baseline is at 86 and each lane takes 19 pixels: three lanes give 86 + 57 + 8
  // = 151, and no marks 94, so unused lanes leave no empty band.
  const double top = 86.0 + lanes * kLaneHeight + 8.0;
  Panel altitudePanel{top, 300.0, altitude.Round(6, 400.0, field)};
  Panel needlePanel{altitudePanel.Bottom() + kPanelGap, 170.0, needle.Round(4, 200.0, 0.0)};
  Panel temperaturePanel{needlePanel.Bottom() + kPanelGap, 120.0, temperature.Round(3, 4.0, 0.0)};
  const double height = temperaturePanel.Bottom() + 66.0;

  const std::string title =
      record.scenarioName.empty() ? "Flight over time" : "Flight over time: " + record.scenarioName;
  SvgWriter svg(out, kWidth, height, title);
  svg.Text(kLeft, 30, title, {{"font-size", 20.0}, {"font-weight", "bold"}});
  DrawLegend(svg, 56, anyTug);  // a line of its own: a long scenario name fills the title line

  DrawValueAxis(svg, altitudePanel, time, "altitude", {"altitude (ft)"});
  DrawValueAxis(svg, needlePanel, time, "needle", {"needle (ft/min)"});
  DrawValueAxis(svg, temperaturePanel, time, "temperature", {"surface", "temperature (\u00b0F)"});

  // Time tick labels below the last panel, and the axis title.
  svg.Open("g", {{"class", "time-ticks"}, {"font-size", 13.0}, {"text-anchor", "middle"}});
  for (const double m : time.minutes.Ticks()) {
    svg.Text(time.X(m * 60.0), temperaturePanel.Bottom() + 20, SvgNumber(m, time.minutes.Decimals()));
  }
  svg.Close();
  svg.Text((kLeft + kRight) / 2, temperaturePanel.Bottom() + 48, "simulated time (min)",
           {{"font-size", kFont}, {"text-anchor", "middle"}});

  // Reference lines beneath the data.
  svg.Empty("line", {{"class", "field-elevation"},
                     {"x1", kLeft, 1},
                     {"y1", altitudePanel.Y(field), 1},
                     {"x2", kRight, 1},
                     {"y2", altitudePanel.Y(field), 1},
                     {"stroke", kFieldColour},
                     {"stroke-width", 1.5},
                     {"stroke-dasharray", "8 5"}});
  svg.Empty("line", {{"class", "needle-zero"},
                     {"x1", kLeft, 1},
                     {"y1", needlePanel.Y(0.0), 1},
                     {"x2", kRight, 1},
                     {"y2", needlePanel.Y(0.0), 1},
                     {"stroke", "#555555"},
                     {"stroke-width", 1.2}});

  // Later elements cover earlier ones, so the glider's thinner line stays visible on top of the
  // tow aircraft's.
  DrawLines(svg, Lines(samples, TugAltitude, time, altitudePanel), "tug-altitude", kTugColour, 2.0);
  DrawLines(svg, Lines(samples, GliderAltitude, time, altitudePanel), "glider-altitude", kGliderColour, 1.8);
  DrawLines(svg, Lines(samples, Needle, time, needlePanel), "needle", kNeedleColour, 1.3);
  DrawLines(svg, Lines(samples, SurfaceTemperature, time, temperaturePanel), "surface-temperature", kTemperatureColour,
            2.0);

  // The moments: a line through every panel from its label down.
  for (const PlacedMark& p : placed) {
    // The same 86 and lane height as in the computation of `top`; change them together.
    const double labelY = 86.0 + p.lane * kLaneHeight;
    svg.Open("g", {{"class", "mark"}});
    svg.Empty("line", {{"x1", p.x, 1},
                       {"y1", labelY - kFont + 2, 1},
                       {"x2", p.x, 1},
                       {"y2", temperaturePanel.Bottom(), 1},
                       {"stroke", p.mark->colour},
                       {"stroke-width", 1.2},
                       {"stroke-dasharray", "4 3"}});
    svg.Text(p.toTheLeft ? p.x - 4 : p.x + 4, labelY, p.mark->label,
             {{"font-size", kFont}, {"fill", p.mark->colour}, {"text-anchor", p.toTheLeft ? "end" : "start"}});
    svg.Close();
  }
  svg.Finish();
}

}  // namespace simhost::record
