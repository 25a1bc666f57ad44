#include "tools/simhost/pictures/map_labels.h"

#include <optional>

namespace simhost::pictures {

LabelPlacer::Candidate LabelPlacer::Best(const SvgPoint& at, const std::string& text, bool far) const {
  const double w = EstimatedTextWidth(text, kLabelFont), h = kLabelFont;
  // Eight directions at three distances; the box's near edge or corner
  // faces the point.
  constexpr double kDirections[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
  constexpr double kDistances[] = {10.0, 34.0, 64.0, 100.0, 140.0};
  std::optional<Candidate> best;
  double bestScore = 0.0;
  for (const double d : kDistances) {
    if (!far && d > 64.0) break;
    for (const auto& dir : kDirections) {
      const double cx = at.x + dir[0] * d, cy = at.y + dir[1] * d * 0.7;
      // The box beside (cx, cy) on the side the direction points to.
      const double left = dir[0] > 0 ? cx : dir[0] < 0 ? cx - w : cx - w / 2;
      const double top = dir[1] > 0 ? cy : dir[1] < 0 ? cy - h - 4 : cy - h / 2 - 2;
      // A margin each side for the halo and for a width estimated short.
      const Box box{left - 4, top, left + w + 4, top + h + 4};
      double score = d;
      bool clear = true;
      if (box.left < area_.left || box.right > area_.right || box.top < area_.top || box.bottom > area_.bottom) {
        score += 1e6;
        clear = false;
      }
      for (const Box& other : placed_) {
        if (box.Overlaps(other)) score += 1e4, clear = false;
      }
      for (const SvgPoint& s : symbols_) {
        if (box.Contains(s)) score += 1e3, clear = false;
      }
      // A clear place beats any other, however many track points it covers.
      if (!clear) score += 1e9;
      if (best && score >= bestScore) continue;
      for (const SvgPoint& p : trackPoints_) score += box.Contains(p) ? 2.0 : 0.0;
      if (!best || score < bestScore) {
        bestScore = score;
        // Anchored on the side that faces the point, so that an estimate
        // of the width that is off moves the far end only.
        const double x = dir[0] > 0 ? left : dir[0] < 0 ? left + w : left + w / 2;
        const char* anchor = dir[0] > 0 ? "start" : dir[0] < 0 ? "end" : "middle";
        best = Candidate{Placement{x, top + h, anchor, box, d > kDistances[0]}, clear};
      }
    }
  }
  return *best;
}

LabelPlacer::Placement LabelPlacer::Place(const SvgPoint& at, const std::string& text) {
  const Candidate best = Best(at, text, false);
  placed_.push_back(best.placement.box);
  return best.placement;
}

std::optional<LabelPlacer::Placement> LabelPlacer::PlaceClear(const SvgPoint& at, const std::string& text) {
  const Candidate best = Best(at, text, true);
  if (!best.clear) return std::nullopt;
  placed_.push_back(best.placement.box);
  return best.placement;
}

void DrawLabel(SvgWriter& svg, const LabelPlacer::Placement& at, const std::string& text, double size,
               const char* colour) {
  // A white halo keeps the text readable over the tracks.
  svg.Text(at.x, at.y, text,
           {{"font-size", size, 1},
            {"text-anchor", at.anchor},
            {"fill", colour},
            {"stroke", "white"},
            {"stroke-width", 3.0},
            {"stroke-linejoin", "round"},
            {"paint-order", "stroke"}});
}

}  // namespace simhost::pictures
