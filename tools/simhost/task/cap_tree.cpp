/*
 * Covers a track with caps over blocks that double in length from level to level, then bounds the
 * angle between two blocks from their caps alone. Each radius is measured against the block's own
 * fixes, not built up from the level below. The tree keeps only a view of the fixes, which must
 * outlive it.
 */
#include "tools/simhost/task/cap_tree.h"

#include <algorithm>

namespace simhost::task {
namespace {

// Rounding in the angles must never make a cap too small for a fix in it.
double RoundedUp(double radians) { return radians * (1.0 + 1e-12) + 1e-15; }

}  // namespace

CapTree::CapTree(std::span<const Unit> fixes) : fixes_(fixes) {
  const std::size_t n = fixes.size();
  for (int level = 0;; ++level) {
    const std::size_t size = std::size_t{1} << level;
    std::vector<Cap>& caps = levels_.emplace_back();
    for (std::size_t first = 0; first < n; first += size) {
      const std::size_t end = std::min(n, first + size);
      // The lower middle when the count is even: fixes 4 to 7 are centred on 5.
      Cap cap{first + (end - first - 1) / 2, 0.0};
      double chord = 0.0;
      for (std::size_t i = first; i < end; ++i) chord = std::max(chord, Chord(fixes[cap.centre], fixes[i]));
      cap.radius = chord > 0.0 ? RoundedUp(AngleOfChord(chord)) : 0.0;
      caps.push_back(cap);
    }
    // Five fixes give levels of 5, 3, 2 and 1 blocks; none give one empty level.
    if (caps.size() <= 1) break;
  }
}

std::size_t CapTree::End(int level, std::size_t block) const { return std::min(fixes_.size(), (block + 1) << level); }

double CapTree::Farthest(int la, std::size_t a, int lb, std::size_t b) const {
  const Cap& p = At(la, a);
  const Cap& q = At(lb, b);
  return RoundedUp(Radians(fixes_[p.centre], fixes_[q.centre])) + p.radius + q.radius;
}

double CapTree::Nearest(int la, std::size_t a, int lb, std::size_t b) const {
  const Cap& p = At(la, a);
  const Cap& q = At(lb, b);
  // Shrunk where Farthest widens, so rounding errs low; overlapping caps go negative and count as
  // 0.
  const double apart = Radians(fixes_[p.centre], fixes_[q.centre]) * (1.0 - 1e-12) - p.radius - q.radius;
  return std::max(0.0, apart);
}

}  // namespace simhost::task
