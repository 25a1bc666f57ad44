/*
 * Sorts a track's fixes by position into a binary tree of bounding caps. The constructor lists the
 * fix indices in order_, and Build permutes stretches of that list in place, adding one node for
 * each stretch and recursing on its two halves. A parent takes its slot before its halves do, so
 * the root is node 0. The positions are read only while building.
 */
#include "tools/simhost/task/ball_tree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace simhost::task {

BallTree::BallTree(std::span<const Unit> fixes) : order_(fixes.size()) {
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // A tree of n fixes has 2n - 1 nodes, 9 for 5 fixes; an empty track has none, so not even Root()
  // may be looked up.
  nodes_.reserve(2 * fixes.size());
  if (!fixes.empty()) Build(fixes, 0, fixes.size());
}

std::size_t BallTree::Build(std::span<const Unit> fixes, std::size_t from, std::size_t to) {
  const std::size_t at = nodes_.size();
  nodes_.emplace_back();
  const auto begin = order_.begin() + static_cast<std::ptrdiff_t>(from);
  const auto end = order_.begin() + static_cast<std::ptrdiff_t>(to);
  Unit sum{0.0, 0.0, 0.0}, low = fixes[*begin], high = fixes[*begin];
  std::size_t first = *begin, last = *begin;
  for (auto i = begin; i != end; ++i) {
    const Unit& p = fixes[*i];
    sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    first = std::min(first, *i);
    last = std::max(last, *i);
  }
  const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  Node node;
  // A zero sum, as of two opposite points, has no direction, so a fix stands in for the mean.
  node.centre = to - from == 1 || length == 0.0 ? fixes[*begin] : Unit{sum.x / length, sum.y / length, sum.z / length};
  double chord = 0.0;
  for (auto i = begin; i != end; ++i) chord = std::max(chord, Chord(node.centre, fixes[*i]));
  node.radius = chord > 0.0 ? AngleOfChord(chord) * (1.0 + 1e-12) + 1e-15 : 0.0;
  node.first = first;
  node.last = last;
  if (to - from > 1) {
    // Halved at the middle of the widest spread.
    const double spread[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
    const int axis = static_cast<int>(std::max_element(spread, spread + 3) - spread);
    const auto coordinate = [&](std::size_t i) { return axis == 0 ? fixes[i].x : axis == 1 ? fixes[i].y : fixes[i].z; };
    const auto middle = begin + static_cast<std::ptrdiff_t>((to - from) / 2);
    std::nth_element(begin, middle, end, [&](std::size_t a, std::size_t b) {
      return coordinate(a) < coordinate(b) || (coordinate(a) == coordinate(b) && a < b);
    });
    // Halving by count leaves neither side empty, 5 fixes giving 2 and 3, so even identical fixes
    // end in leaves.
    const std::size_t split = from + (to - from) / 2;
    node.halves[0] = Build(fixes, from, split);
    node.halves[1] = Build(fixes, split, to);
  }
  nodes_[at] = node;
  return at;
}

}  // namespace simhost::task
