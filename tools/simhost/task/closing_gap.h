// The closing gap of a triangle: the least distance from a fix at or before
// one fix of the track to a fix at or after another, the best start and
// finish the track offers around the triangle's first and last turnpoints.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "tools/simhost/task/cap_tree.h"

namespace simhost::task {

class ClosingGap {
 public:
  ClosingGap(std::span<const Unit> fixes, const CapTree& tree);

  // Exactly, radians, with the start and the finish it is between;
  // `last` before `first` (0 when they meet).
  struct Pair {
    double radians = 0.0;
    std::size_t start = 0, finish = 0;
  };
  Pair Exact(std::size_t last, std::size_t first) const;
  // At most Exact(l, f) for every l <= `last` and f >= `first`.
  double AtLeast(std::size_t last, std::size_t first) const;

 private:
  // The nearest fix of [lo, hi) to `p`, if nearer than `best`.
  void Nearest(const Unit& p, std::size_t lo, std::size_t hi, int level, std::size_t block, Pair& best,
               std::size_t self, bool selfIsStart) const;

  std::span<const Unit> fixes_;
  const CapTree& tree_;
  int level_ = 0;  // of the blocks the table is kept for
  std::size_t blocks_ = 0;
  std::vector<Pair> table_;  // [a * blocks_ + b]: the gap from blocks <= a to blocks >= b, a < b
};

}  // namespace simhost::task
