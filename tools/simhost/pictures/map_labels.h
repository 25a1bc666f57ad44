// The map's labels: each placed clear of the others, of the symbols and of
// the tracks where it can be, and drawn with a halo over what lies beneath.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/simhost/pictures/map_geometry.h"
#include "tools/simhost/pictures/svg_document.h"

namespace simhost::pictures {

inline constexpr double kLabelFont = 14.0;

// Where a label sits best: clear of the other labels and symbols, of as few
// track points as possible, inside the map, and as near its point as that
// allows. A label pushed away from its point gets a leader line.
class LabelPlacer {
 public:
  LabelPlacer(const Box& area, std::vector<SvgPoint> trackPoints, std::vector<SvgPoint> symbols)
      : area_(area), trackPoints_(std::move(trackPoints)), symbols_(std::move(symbols)) {}

  void Reserve(const Box& box) { placed_.push_back(box); }

  struct Placement {
    double x, y;  // the text's anchor on its baseline
    const char* anchor;
    Box box;
    bool leader;
  };

  Placement Place(const SvgPoint& at, const std::string& text);
  // Farther afield if need be, and only clear of every other label, symbol
  // and edge: none when there is no such place.
  std::optional<Placement> PlaceClear(const SvgPoint& at, const std::string& text);

 private:
  struct Candidate {
    Placement placement;
    bool clear;
  };
  Candidate Best(const SvgPoint& at, const std::string& text, bool far) const;

  Box area_;
  std::vector<SvgPoint> trackPoints_;
  std::vector<SvgPoint> symbols_;
  std::vector<Box> placed_;
};

void DrawLabel(SvgWriter& svg, const LabelPlacer::Placement& at, const std::string& text, double size = kLabelFont,
               const char* colour = "black");

}  // namespace simhost::pictures
