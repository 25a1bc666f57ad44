/*
 * Draws a recorded flight as SVG graphs over time: a page of three stacked panels, and a single
 * altitude panel for a replay page to hold. Both writers first gather the extents of time and
 * altitude from the record, turn them into axes and place the labels in rows; the row counts then
 * settle the vertical positions and the total height. The SvgWriter comes after that, since it
 * takes the height when it is created. From there the order of the drawing calls is the stacking
 * order, because SVG paints later elements over earlier ones: shading lies beneath the grid, then
 * come reference lines, data and labels.
 */
#include "tools/simhost/pictures/flight_chart.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/simhost/pictures/chart_labels.h"
#include "tools/simhost/pictures/chart_lines.h"
#include "tools/simhost/pictures/colours.h"
#include "tools/simhost/pictures/plot_scale.h"
#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/pictures/time_axis.h"

namespace simhost::pictures {
namespace {

using record::FlightRecord;
using record::FrameSample;

constexpr const char* kNeedleColour = "#7b3fa0";
constexpr const char* kTemperatureColour = "#e06c00";
constexpr const char* kFieldColour = "#8c6d31";

constexpr double kWidth = 1100.0;
constexpr double kLeft = 90.0;
constexpr double kRight = kWidth - 30.0;
constexpr double kTitleFont = 20.0;
constexpr double kTitleLine = 26.0;
constexpr double kMarkRow = 19.0;
constexpr double kClimbFont = 13.0;
constexpr double kClimbRow = 17.0;
constexpr double kPanelGap = 28.0;
constexpr double kFont = 14.0;

// The smallest and largest usable values of a quantity over the samples.
class Extent {
 public:
  // The first usable value sets both ends, so the initial zeros never count as data. any_ changes
  // last because both lines above it must see the same state. After 5, 3 and 8 the extent is 3 to
  // 8.
  void Add(double v) {
    if (!Usable(v)) return;
    low_ = any_ ? std::min(low_, v) : v;
    high_ = any_ ? std::max(high_, v) : v;
    any_ = true;
  }
  // Low and High are 0.0 until a usable value has been added; any_ is not visible from outside, so
  // a caller that needs real ends must add something first.
  double Low() const { return low_; }
  double High() const { return high_; }
  // With nothing added, the range is built around `fallback` as if it were the one value seen, and
  // minimumSpan is what gives it a width. A temperature panel without samples asks for
  // RoundRange(0, 0, 3, 4.0).
  AxisRange Round(int ticks, double minimumSpan, double fallback) const {
    return any_ ? RoundRange(low_, high_, ticks, minimumSpan) : RoundRange(fallback, fallback, ticks, minimumSpan);
  }

 private:
  double low_ = 0.0, high_ = 0.0;
  bool any_ = false;
};

// These four functions are handed to ChartLines, which reads one quantity per sample through them.
// An empty optional marks a sample that has no such value, so an absent tow aircraft is not
// plotted at whatever altitude its fields hold.
std::optional<double> GliderAltitude(const FrameSample& s) { return s.user.position.altitude; }
std::optional<double> TugAltitude(const FrameSample& s) {
  return s.tug.present ? std::optional<double>(s.tug.position.altitude) : std::nullopt;
}
std::optional<double> Needle(const FrameSample& s) {
  return s.hasNeedle ? std::optional<double>(s.needle) : std::nullopt;
}
std::optional<double> SurfaceTemperature(const FrameSample& s) { return s.weather.surfaceTemperature; }

// A white halo keeps a label readable over the lines that pass behind it.
void HaloText(SvgWriter& svg, double x, double y, std::string_view text, double size, const char* colour,
              const char* anchor) {
  // The stroke is centred on the glyph's edge, so a width of 3 shows 1.5 outside it. Without
  // paint-order "stroke" the white would be painted after the fill and eat into the letters.
  svg.Text(x, y, text,
           {{"font-size", size, 1},
            {"fill", colour},
            {"text-anchor", anchor},
            {"stroke", "white"},
            {"stroke-width", 3.0},
            {"stroke-linejoin", "round"},
            {"paint-order", "stroke"}});
}

// The panel's grid, tick labels (in a group of class `name`-ticks), title and
// frame (of class "panel").
void DrawValueAxis(SvgWriter& svg, const ChartPanel& panel, const TimeAxis& time, const std::string& name,
                   std::initializer_list<std::string_view> titleLines) {
  svg.Open("g", {{"stroke", "#e4e4e4"}, {"stroke-width", 1.0}});
  for (const double t : time.Ticks()) {
    // Ticks come in the axis's display unit while X takes seconds. With unitSeconds at 60, tick 5
    // is drawn at X(300).
    const double x = time.X(t * time.unitSeconds);
    svg.Empty("line", {{"x1", x, 1}, {"y1", panel.top, 1}, {"x2", x, 1}, {"y2", panel.Bottom(), 1}});
  }
  for (const double v : panel.range.Ticks()) {
    const double y = panel.Y(v);
    svg.Empty("line", {{"x1", kLeft, 1}, {"y1", y, 1}, {"x2", kRight, 1}, {"y2", y, 1}});
  }
  svg.Close();
  svg.Open("g", {{"class", name + "-ticks"}, {"font-size", 13.0}, {"text-anchor", "end"}});
  for (const double v : panel.range.Ticks()) {
    // The numbers end 8 to the left of the frame. Text is placed by its baseline, so 4.5 further
    // down brings the middle of a 13-high digit roughly level with its grid line.
    svg.Text(kLeft - 8, panel.Y(v) + 4.5, SvgNumber(v, panel.range.Decimals()));
  }
  svg.Close();
  // Read from the bottom up, one line or two beside each other.
  const double middle = panel.top + panel.height / 2;
  // A single line stands at x = 24; two stand at 16 and 34, to either side of it.
  double x = titleLines.size() == 1 ? 24.0 : 16.0;
  for (const std::string_view line : titleLines) {
    // The text sits at the origin and the transform does the placing: it is turned about its own
    // anchor first and moved afterwards, so the middle of the line lands on the middle of the
    // panel.
    svg.Text(0, 0, line,
             {{"font-size", kFont},
              {"text-anchor", "middle"},
              {"transform", "translate(" + SvgNumber(x, 1) + "," + SvgNumber(middle, 1) + ") rotate(-90)"}});
    x += 18.0;
  }
  // Drawn after the grid, so the frame covers the ends of the grid lines; without fill "none" it
  // would hide the grid and the shading.
  svg.Empty("rect", {{"class", "panel"},
                     {"x", kLeft, 1},
                     {"y", panel.top, 1},
                     {"width", kRight - kLeft, 1},
                     {"height", panel.height, 1},
                     {"fill", "none"},
                     {"stroke", "#999999"}});
}

void DrawLines(SvgWriter& svg, const std::vector<std::vector<SvgPoint>>& lines, const char* cls, const char* colour,
               double width) {
  // Each inner vector becomes a polyline of its own, so no stroke joins the end of one stretch to
  // the start of the next.
  for (const auto& line : lines) {
    svg.Polyline(line, {{"class", cls}, {"stroke", colour}, {"stroke-width", width}, {"stroke-linejoin", "round"}});
  }
}

// The field elevation across a panel, beneath the data.
void DrawFieldElevation(SvgWriter& svg, const ChartPanel& panel, double field) {
  // Both writers add this same `field` to the altitude extent before the panel's range is made,
  // which is what brings the line within the panel.
  svg.Empty("line", {{"class", "field-elevation"},
                     {"x1", kLeft, 1},
                     {"y1", panel.Y(field), 1},
                     {"x2", kRight, 1},
                     {"y2", panel.Y(field), 1},
                     {"stroke", kFieldColour},
                     {"stroke-width", 1.5},
                     {"stroke-dasharray", "8 5"}});
}

// Time tick labels beneath a panel, and the axis title: a log's clock is
// the recorder's, counted from its first fix.
void DrawTimeLabels(SvgWriter& svg, const TimeAxis& time, double bottom, bool logged = false) {
  svg.Open("g", {{"class", "time-ticks"}, {"font-size", 13.0}, {"text-anchor", "middle"}});
  for (const double t : time.Ticks())
    svg.Text(time.X(t * time.unitSeconds), bottom + 20, SvgNumber(t, time.Decimals()));
  svg.Close();
  // The tick labels' baseline is 20 below the panel and this title's 48 below. Both writers leave
  // 66 there, so moving either further down means raising that number too.
  svg.Text((kLeft + kRight) / 2, bottom + 48,
           std::string(logged ? "time from the log's first fix (" : "simulated time (") + time.UnitName() + ")",
           {{"class", "time-title"}, {"font-size", kFont}, {"text-anchor", "middle"}});
}

void DrawLegend(SvgWriter& svg, double y, bool tug, bool climbs) {
  struct Entry {
    const char* text;
    const char* colour;
    const char* dash;
    bool area;
  };
  // The tow aircraft and the climbs are listed just when the caller found some, so the legend
  // names nothing of theirs that the picture lacks.
  std::vector<Entry> entries{{"glider", kGliderColour, "none", false}};
  if (tug) entries.push_back({"tow aircraft", kTugColour, "none", false});
  entries.push_back({"field elevation", kFieldColour, "8 5", false});
  if (climbs) entries.push_back({"climb, its average above it", kClimbColour, "none", true});
  // The entries are measured first so that the row can end at the right edge. The last entry's
  // trailing gap of 20 is given back: text widths of 40 and 90 make 94 + 144 = 238, the row starts
  // at 1070 - 238 + 20 = 852, and the last text ends at 1068.
  double width = 0.0;
  for (const Entry& e : entries) width += 34 + EstimatedTextWidth(e.text, kFont) + 20;
  double x = kRight - width + 20;
  for (const Entry& e : entries) {
    // The same opacity as the shading in the panels, so the swatch matches it. Rectangle and line
    // swatches are both centred 5 above the baseline.
    if (e.area) {
      svg.Empty("rect", {{"x", x, 1},
                         {"y", y - 13, 1},
                         {"width", 26.0},
                         {"height", 16.0},
                         {"fill", e.colour},
                         {"fill-opacity", 0.15}});
    } else {
      svg.Empty("line", {{"x1", x, 1},
                         {"y1", y - 5, 1},
                         {"x2", x + 26, 1},
                         {"y2", y - 5, 1},
                         {"stroke", e.colour},
                         {"stroke-width", 2.5},
                         {"stroke-dasharray", e.dash}});
    }
    svg.Text(x + 32, y, e.text, {{"font-size", kFont}});
    // Must stay the same sum as in the measuring loop above, or the row no longer ends at the
    // right edge.
    x += 34 + EstimatedTextWidth(e.text, kFont) + 20;
  }
}

// Each climb's stretch shaded across the panels, beneath the lines.
void DrawClimbShading(SvgWriter& svg, const std::vector<analysis::Climb>& climbs, const TimeAxis& time,
                      std::initializer_list<const ChartPanel*> panels) {
  svg.Open("g", {{"class", "climbs"}, {"fill", kClimbColour}, {"fill-opacity", 0.15}});
  for (const analysis::Climb& c : climbs) {
    // The writers test the climbs with the same Drawable for the legend, so its climb entry
    // appears exactly when at least one climb is shaded here.
    if (!Drawable(c)) continue;
    const double from = time.X(c.startSeconds);
    // A short climb stays visible however long the flight.
    const double width = std::max(time.X(c.endSeconds) - from, 1.0);
    for (const ChartPanel* p : panels) {
      svg.Empty("rect",
                {{"class", "climb"}, {"x", from, 1}, {"y", p->top, 1}, {"width", width, 1}, {"height", p->height, 1}});
    }
  }
  svg.Close();
}

// The time and the altitudes the chart and the barograph show, and the
// moments marked across them, which the time axis spans too.
struct TimeAndAltitudes {
  // The writers unpack this struct by position into seconds, altitude, anyTug and marks; a member
  // moved or added here has to be matched in both of them.
  Extent seconds, altitude;
  bool anyTug = false;
  std::vector<ChartMark> marks;
};

TimeAndAltitudes TimeAndAltitude(const FlightRecord& record, const analysis::FlightAnalysis& analysis, double field) {
  TimeAndAltitudes e;
  // Time zero and the flown time are added besides the samples, so a record without samples still
  // gives the axis its ends.
  e.seconds.Add(0.0);
  e.seconds.Add(record.flownSeconds);
  e.altitude.Add(field);
  for (const FrameSample& s : record.samples) {
    e.seconds.Add(s.simSeconds);
    e.altitude.Add(s.user.position.altitude);
    // The position is read for a present tow aircraft alone; otherwise a leftover altitude could
    // stretch the scale. One such sample is enough for the legend entry.
    if (s.tug.present) {
      e.altitude.Add(s.tug.position.altitude);
      e.anyTug = true;
    }
  }
  // Both sources of marks are gathered before the loop that widens the time extent; a mark added
  // after it could fall beyond the end of the axis.
  e.marks = ChartMarks(record);
  AddTaskMarks(analysis, e.marks);
  for (const ChartMark& m : e.marks) e.seconds.Add(m.seconds);
  return e;
}

}  // namespace

// Lays out from the top down: title, legend, rows of marks, rows of climb labels, three panels,
// time labels. Each position follows from the one above, so a longer title or another row pushes
// down all that comes after it.
void WriteFlightChart(const FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out) {
  const std::vector<FrameSample>& samples = record.samples;
  // An unusable elevation counts as 0, and that value then serves the extent, the fallback range
  // and the drawn line alike.
  const double field = Usable(record.fieldElevationFeet) ? record.fieldElevationFeet : 0.0;

  auto [seconds, altitude, anyTug, marks] = TimeAndAltitude(record, analysis, field);
  Extent needle, temperature;
  // Zero is added so that the needle's range takes in the zero line drawn later, even on a flight
  // whose needle never changes sign.
  needle.Add(0.0);
  for (const FrameSample& s : samples) {
    if (s.hasNeedle) needle.Add(s.needle);
    temperature.Add(s.weather.surfaceTemperature);
  }

  const TimeAxis time = ChooseTimeAxis(seconds.Low(), seconds.High(), kLeft, kRight);
  // The placed marks refer to their ChartMark by pointer and the colour is read through it while
  // drawing, so `marks` stays alive to the end of the function.
  const MarkLayout placed = PlaceMarks(marks, time, kWidth - 4, kFont);
  const ClimbLayout climbLabels = PlaceClimbLabels(analysis.climbs, time, kLeft, kRight, kClimbFont);
  const bool anyClimb = std::any_of(analysis.climbs.begin(), analysis.climbs.end(), Drawable);

  const std::string title =
      record.scenarioName.empty() ? "Flight over time" : "Flight over time: " + record.scenarioName;
  // Bold text runs wider than the estimate.
  const std::vector<std::string> titleLines = WrapText(title, kTitleFont * 1.15, kRight - kLeft);
  // Needs at least one title line, since the subtraction is unsigned. One line puts the legend at
  // 56 and the first row of marks at 86; two lines put them at 82 and 112.
  const double legendY = 30.0 + kTitleLine * static_cast<double>(titleLines.size() - 1) + 26.0;
  const double markTop = legendY + 30.0;
  // Baselines: the moments' rows, then the climbs' rows, then the panels.
  const double climbTop = markTop + placed.rows * kMarkRow - 1.0;
  // With markTop at 86 and two rows of marks, climbTop is 123: one row of climb labels puts the
  // panel at 135, and no row at all puts it at 86 + 38 + 8 = 132.
  const double top = climbLabels.rows > 0 ? climbTop + (climbLabels.rows - 1) * kClimbRow + 12.0
                                          : markTop + placed.rows * kMarkRow + 8.0;
  // Round takes the wanted number of ticks, the least span and the fallback. The least span keeps
  // a nearly level trace from being blown up to the full height: altitude gets at least 400 feet.
  ChartPanel altitudePanel{top, 300.0, altitude.Round(6, 400.0, field)};
  ChartPanel needlePanel{altitudePanel.Bottom() + kPanelGap, 170.0, needle.Round(4, 200.0, 0.0)};
  ChartPanel temperaturePanel{needlePanel.Bottom() + kPanelGap, 120.0, temperature.Round(3, 4.0, 0.0)};
  const double height = temperaturePanel.Bottom() + 66.0;

  SvgWriter svg(out, kWidth, height, title);
  for (std::size_t i = 0; i < titleLines.size(); ++i) {
    svg.Text(kLeft, 30.0 + kTitleLine * static_cast<double>(i), titleLines[i],
             {{"class", "title"}, {"font-size", kTitleFont}, {"font-weight", "bold"}});
  }
  DrawLegend(svg, legendY, anyTug, anyClimb);  // a line of its own: a long scenario name fills the title line

  DrawClimbShading(svg, analysis.climbs, time, {&altitudePanel, &needlePanel, &temperaturePanel});
  DrawValueAxis(svg, altitudePanel, time, "altitude", {"altitude (ft)"});
  DrawValueAxis(svg, needlePanel, time, "needle", {"needle (ft/min)"});
  DrawValueAxis(svg, temperaturePanel, time, "temperature", {"surface", "temperature (\u00b0F)"});

  // Labelled once, beneath the lowest panel, as the three share one axis; the grid lines carry the
  // ticks up through the others.
  DrawTimeLabels(svg, time, temperaturePanel.Bottom());

  // Reference lines beneath the data.
  DrawFieldElevation(svg, altitudePanel, field);
  svg.Empty("line", {{"class", "needle-zero"},
                     {"x1", kLeft, 1},
                     {"y1", needlePanel.Y(0.0), 1},
                     {"x2", kRight, 1},
                     {"y2", needlePanel.Y(0.0), 1},
                     {"stroke", "#555555"},
                     {"stroke-width", 1.2}});

  // The tow aircraft's line goes first and is slightly wider, so where the two altitudes coincide
  // its edges show beside the glider's.
  DrawLines(svg, ChartLines(samples, TugAltitude, time, altitudePanel), "tug-altitude", kTugColour, 2.0);
  DrawLines(svg, ChartLines(samples, GliderAltitude, time, altitudePanel), "glider-altitude", kGliderColour, 1.8);
  DrawLines(svg, ChartLines(samples, Needle, time, needlePanel), "needle", kNeedleColour, 1.3);
  DrawLines(svg, ChartLines(samples, SurfaceTemperature, time, temperaturePanel), "surface-temperature",
            kTemperatureColour, 2.0);

  // The moments: a line through every panel from its label down. Row by
  // row, so that a line from a row above passes behind the labels below it.
  for (int row = 0; row < placed.rows; ++row) {
    for (const PlacedMark& p : placed.marks) {
      if (p.row != row) continue;
      // Row 0 is the topmost and each further row lies 19 lower.
      const double labelY = markTop + p.row * kMarkRow;
      svg.Open("g", {{"class", "mark"}});
      // A labelled line starts at the top of its text, an unlabelled one just beneath its row. For
      // a baseline at 105 that is 93 or 110.
      svg.Empty("line", {{"x1", p.x, 1},
                         {"y1", p.text.empty() ? labelY + 5 : labelY - kFont + 2, 1},
                         {"x2", p.x, 1},
                         {"y2", temperaturePanel.Bottom(), 1},
                         {"stroke", p.mark->colour},
                         {"stroke-width", 1.2},
                         {"stroke-dasharray", "4 3"}});
      if (!p.text.empty()) {
        HaloText(svg, p.toTheLeft ? p.x - 4 : p.x + 4, labelY, p.text, kFont, p.mark->colour,
                 p.toTheLeft ? "end" : "start");
      }
      svg.Close();
    }
  }

  svg.Open("g", {{"class", "climb-labels"}});
  // Drawn after the marks, so the white halo interrupts a mark's line instead of the line crossing
  // the text.
  for (const ClimbLabel& l : climbLabels.labels) {
    HaloText(svg, l.x, climbTop + l.row * kClimbRow, l.text, kClimbFont, kClimbColour, "middle");
  }
  svg.Close();
  svg.Finish();
}

// Repeats the chart's steps for one panel, without a title or marks.
void WriteBarographLayer(const FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out) {
  const std::vector<FrameSample>& samples = record.samples;
  const double field = Usable(record.fieldElevationFeet) ? record.fieldElevationFeet : 0.0;
  // The chart's axes, so both show the flight alike.
  const auto [seconds, altitude, anyTug, marks] = TimeAndAltitude(record, analysis, field);
  const TimeAxis time = ChooseTimeAxis(seconds.Low(), seconds.High(), kLeft, kRight);
  const ClimbLayout climbLabels = PlaceClimbLabels(analysis.climbs, time, kLeft, kRight, kClimbFont);
  const bool anyClimb = std::any_of(analysis.climbs.begin(), analysis.climbs.end(), Drawable);

  const double legendY = 24.0;
  const double climbTop = legendY + 26.0;
  // Two rows of climb labels put the panel at 50 + 17 + 12 = 79, none at 40.
  const double top = climbLabels.rows > 0 ? climbTop + (climbLabels.rows - 1) * kClimbRow + 12.0 : legendY + 16.0;
  const ChartPanel panel{top, 300.0, altitude.Round(6, 400.0, field)};
  const double height = panel.Bottom() + 66.0;

  // A page works out positions from these numbers, so they are written with ExactNumber and not
  // rounded like the drawn coordinates.
  SvgWriter svg(out, kWidth, height, "Barograph",
                {{"id", "barograph"},
                 {"data-t0", ExactNumber(time.startSeconds)},
                 {"data-t1", ExactNumber(time.endSeconds)},
                 {"data-x0", ExactNumber(time.left)},
                 {"data-x1", ExactNumber(time.right)},
                 {"data-top", ExactNumber(panel.top)},
                 {"data-bottom", ExactNumber(panel.Bottom())}});
  DrawLegend(svg, legendY, anyTug, anyClimb);
  DrawClimbShading(svg, analysis.climbs, time, {&panel});
  DrawValueAxis(svg, panel, time, "altitude", {"altitude (ft)"});
  DrawTimeLabels(svg, time, panel.Bottom(), record.fromLog);
  DrawFieldElevation(svg, panel, field);
  DrawLines(svg, ChartLines(samples, TugAltitude, time, panel), "tug-altitude", kTugColour, 2.0);
  DrawLines(svg, ChartLines(samples, GliderAltitude, time, panel), "glider-altitude", kGliderColour, 1.8);
  svg.Open("g", {{"class", "climb-labels"}});
  for (const ClimbLabel& l : climbLabels.labels) {
    HaloText(svg, l.x, climbTop + l.row * kClimbRow, l.text, kClimbFont, kClimbColour, "middle");
  }
  svg.Close();
  // Must remain the last element, or the labels would cover what a page puts into it.
  svg.Empty("g", {{"id", "cursor-layer"}});
  svg.Finish();
}

}  // namespace simhost::pictures
