// What the map shows, gathered from the record and the analysis in feet
// from the map's origin, and the view that fits it on the page.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/pictures/map_geometry.h"
#include "tools/simhost/pictures/map_task.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

inline constexpr double kMapSide = 20.0;  // the page's margin left and right of the map

enum class Symbol { kDiamond, kTriangle, kSquare, kRing };

struct Marker {
  Feet at;
  std::string label;
  Symbol symbol;
  const char* colour;
};

// Where the glider circled in a climb: the middle of its track there, and
// how far from it the track lay (its root mean square, a circle's radius).
struct ClimbMark {
  Feet centre;
  double radiusFeet = 0.0;
  double gainFeet = 0.0;
  std::string label;  // "+1917 ft, 1.9 kt": its gain and average climb
};

struct Origin {
  record::MapPoint at;
  bool runway = false;  // the first runway's first end, else the first point flown
};

Origin ChooseOrigin(const record::FlightRecord& record);

// Everything the map shows, in feet.
struct Scene {
  std::vector<std::pair<Feet, Feet>> runways;
  std::vector<Feet> thermals;
  std::vector<std::vector<Feet>> gliderTrack;
  std::vector<std::vector<Feet>> tugTrack;
  std::vector<Marker> markers;
  std::vector<ClimbMark> climbs;
  std::vector<TaskMark> task;  // its points are among the markers too
  double thermalRadius = 0.0;  // feet; 0 draws the centres only
  long thermalsReplaced = 0;   // thermals whose slot another took, drawn faint
};

std::string FeetText(double feet);

Scene Collect(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
              const Projection& projection);

// The map's area starts `top` pixels down the page.
View Fit(const Scene& scene, double top);

// Drops points less than a pixel from the last one kept; the last point stays.
std::vector<SvgPoint> Decimate(const std::vector<Feet>& track, const View& view);

}  // namespace simhost::pictures
