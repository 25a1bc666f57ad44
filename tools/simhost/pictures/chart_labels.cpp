/*
 * Turns a flight's record and analysis into labelled marks and works out where their labels go.
 * The marks are gathered and sorted by time first, the task's being merged into the same vector,
 * and only then laid out, because the layout holds pointers into that vector: it must outlive the
 * layout and not be changed meanwhile. Climb labels are placed separately, in rows of their own
 * counted from 0. Times that are not usable are dropped before they reach the time axis.
 */
#include "tools/simhost/pictures/chart_labels.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/simhost/pictures/chart_lines.h"
#include "tools/simhost/pictures/colours.h"
#include "tools/simhost/pictures/label_rows.h"
#include "tools/simhost/pictures/svg_document.h"

namespace simhost::pictures {
namespace {

constexpr const char* kMomentColour = "#404040";
constexpr const char* kWeatherColour = "#008080";
constexpr double kGap = 6.0;       // between two labels of a row
constexpr int kMostClimbRows = 6;  // beyond this a climb's shading speaks for itself

}  // namespace

std::vector<ChartMark> ChartMarks(const record::FlightRecord& record) {
  std::vector<ChartMark> marks;
  const auto add = [&](const std::optional<record::Moment>& m, const char* label, const char* colour) {
    if (m && Usable(m->simSeconds)) marks.push_back({m->simSeconds, label, colour});
  };
  add(record.towStart, "tow start", kMomentColour);
  add(record.release, record.ropeBroke ? "rope break" : "release", kMomentColour);
  add(record.tugTouchdown, "tow aircraft touchdown", kTugColour);
  add(record.tugStopped, "tow aircraft stop", kTugColour);
  add(record.userTouchdown, "glider touchdown", kGliderColour);
  // The first entry is the setting the flight began with.
  for (std::size_t i = 1; i < record.weather.size(); ++i) {
    if (Usable(record.weather[i].simSeconds))
      marks.push_back({record.weather[i].simSeconds, "weather change", kWeatherColour});
  }
  // Stable, so marks at the same second keep the order they were added in.
  std::stable_sort(marks.begin(), marks.end(),
                   [](const ChartMark& a, const ChartMark& b) { return a.seconds < b.seconds; });
  return marks;
}

void AddTaskMarks(const analysis::FlightAnalysis& analysis, std::vector<ChartMark>& marks) {
  if (!analysis.task) return;
  const analysis::TaskAnalysis& t = *analysis.task;
  if (t.startSeconds && Usable(*t.startSeconds)) marks.push_back({*t.startSeconds, "start", kTaskColour});
  // Stops at the shorter of the two lists, since each turnpoint takes its name from the leg that
  // ends there; the first is labelled "1 " and that name.
  for (std::size_t i = 0; i < t.turnpointSeconds.size() && i < t.legs.size(); ++i) {
    if (Usable(t.turnpointSeconds[i]))
      marks.push_back({t.turnpointSeconds[i], std::to_string(i + 1) + " " + t.legs[i].to, kTaskColour});
  }
  if (t.finishSeconds && Usable(*t.finishSeconds)) marks.push_back({*t.finishSeconds, "finish", kTaskColour});
  std::stable_sort(marks.begin(), marks.end(),
                   [](const ChartMark& a, const ChartMark& b) { return a.seconds < b.seconds; });
}

// Needs `marks` in time order: the test for joining a run looks only at how far right of the run's
// first mark a mark falls. Works in two passes, first forming the runs and then giving each run
// one label and a row.
MarkLayout PlaceMarks(const std::vector<ChartMark>& marks, const TimeAxis& time, double right, double fontSize) {
  MarkLayout layout;
  // Runs of one kind first: each run's label names how many it holds.
  struct Run {
    std::size_t first;
    std::size_t count;
  };
  std::vector<Run> runs;
  std::vector<std::size_t> runOf(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const double x = time.X(marks[i].seconds);
    bool joined = false;
    // The latest run of the same kind, if this mark falls under its label.
    for (std::size_t r = runs.size(); r-- > 0;) {
      const ChartMark& first = marks[runs[r].first];
      if (first.label != marks[i].label) continue;
      const double from = time.X(first.seconds);
      // Measured from the run's first mark, not its latest, so a run cannot grow without end. With
      // a label 80 wide and the first mark at x = 100, marks at 150 and 185 join, while one at 186
      // starts a new run.
      if (x < from + EstimatedTextWidth(first.label, fontSize) + kGap) {
        ++runs[r].count;
        runOf[i] = r;
        joined = true;
      }
      break;
    }
    if (!joined) {
      runOf[i] = runs.size();
      runs.push_back({i, 1});
    }
  }

  LabelRows rows(kGap, static_cast<int>(runs.size()) + 1);  // room for all: no label is left out
  std::vector<PlacedMark> placed(marks.size());
  for (const Run& run : runs) {
    PlacedMark& p = placed[run.first];
    p.mark = &marks[run.first];
    p.x = time.X(p.mark->seconds);
    p.text = run.count > 1 ? p.mark->label + " \u00d7" + std::to_string(run.count) : p.mark->label;
    const double w = EstimatedTextWidth(p.text, fontSize) + 4;
    // With `right` at 800, a label 60 wide at x = 760 would end at 820, so it takes the span from
    // 700 to 760 instead.
    p.toTheLeft = p.x + w > right;
    p.row = rows.Place(p.toTheLeft ? LabelSpan{p.x - w, p.x} : LabelSpan{p.x, p.x + w}).value_or(0);
  }
  // What still has no mark set joined a run: it gets its own x but the row of the run's first
  // mark, known only now that every run is placed.
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (placed[i].mark != nullptr) continue;
    placed[i].mark = &marks[i];
    placed[i].x = time.X(marks[i].seconds);
    placed[i].row = placed[runs[runOf[i]].first].row;
  }
  layout.marks = std::move(placed);
  layout.rows = rows.RowsUsed();
  return layout;
}

// A climb of no length passes; one that ends before it starts does not.
bool Drawable(const analysis::Climb& climb) {
  return Usable(climb.startSeconds) && Usable(climb.endSeconds) && climb.endSeconds >= climb.startSeconds;
}

ClimbLayout PlaceClimbLabels(const std::vector<analysis::Climb>& climbs, const TimeAxis& time, double left,
                             double right, double fontSize) {
  ClimbLayout layout;
  LabelRows rows(kGap, kMostClimbRows);
  // Earlier climbs in the list are offered room first.
  for (std::size_t i = 0; i < climbs.size(); ++i) {
    const analysis::Climb& c = climbs[i];
    if (!Drawable(c) || !Usable(c.averageClimbKnots)) continue;
    const std::string text = FixedText(c.averageClimbKnots, 1) + " kt";
    const double w = EstimatedTextWidth(text, fontSize) + 4;
    const double middle = 0.5 * (time.X(c.startSeconds) + time.X(c.endSeconds));
    // The label must fit between `left` and `right`, as std::clamp needs its lower bound no higher
    // than its upper. With `right` at 800 and w = 40, a middle of 790 moves to 780.
    const double x = std::clamp(middle, left + w / 2, right - w / 2);
    if (const std::optional<int> row = rows.Place({x - w / 2, x + w / 2})) {
      // The index is stored because skipped climbs make a label's position differ from its
      // climb's.
      layout.labels.push_back({i, x, *row, text});
    }
  }
  layout.rows = rows.RowsUsed();
  return layout;
}

}  // namespace simhost::pictures
