// Where the chart's labels go above its panels: the moments' labels in rows
// of their own, and the climbs' average climbs in rows beneath them, none
// over another however close together they fall.
#pragma once

#include <string>
#include <vector>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/pictures/time_axis.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

struct ChartMark {
  double seconds = 0.0;
  std::string label;
  const char* colour = "black";
};

// The launch's moments and each weather change, in time order.
std::vector<ChartMark> ChartMarks(const record::FlightRecord& record);
// The task's start, each turnpoint's achievement and the finish, among them.
void AddTaskMarks(const analysis::FlightAnalysis& analysis, std::vector<ChartMark>& marks);

struct PlacedMark {
  const ChartMark* mark = nullptr;
  double x = 0.0;
  int row = 0;
  // Marks of one kind closer together than their label is wide share the
  // first one's label, which counts them ("weather change ×3").
  std::string text;        // empty for the rest of such a run
  bool toTheLeft = false;  // the label ends at the line rather than starting there
};

struct MarkLayout {
  std::vector<PlacedMark> marks;  // in time order
  int rows = 0;
};

// `right`: the rightmost pixel a label may reach.
MarkLayout PlaceMarks(const std::vector<ChartMark>& marks, const TimeAxis& time, double right, double fontSize);

struct ClimbLabel {
  std::size_t climb = 0;  // its index in the analysis
  double x = 0.0;         // the middle of the text
  int row = 0;
  std::string text;
};

struct ClimbLayout {
  std::vector<ClimbLabel> labels;
  int rows = 0;
};

// "1.9 kt" over the middle of each climb drawn, kept between `left` and
// `right`; a climb whose label finds no room in the rows there may be goes
// without one.
ClimbLayout PlaceClimbLabels(const std::vector<analysis::Climb>& climbs, const TimeAxis& time, double left,
                             double right, double fontSize);

// Whether a climb's times can be drawn.
bool Drawable(const analysis::Climb& climb);

}  // namespace simhost::pictures
