// A track's fixes in blocks of 1, 2, 4, ... consecutive fixes, each block
// held in the smallest cap about its middle fix that covers it: what the
// contest searches bound whole blocks of the track with.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tools/simhost/task/sphere.h"

namespace simhost::task {

struct Cap {
  std::size_t centre = 0;  // the fix it is drawn about
  double radius = 0.0;     // radians, rounded up: every fix of the block lies within it
};

// Block `b` of level `k` holds fixes [b * 2^k, (b + 1) * 2^k), cut at the
// track's end; its halves are blocks 2b and 2b + 1 of level k - 1. The top
// level is one block.
class CapTree {
 public:
  explicit CapTree(std::span<const Unit> fixes);

  int TopLevel() const { return static_cast<int>(levels_.size()) - 1; }
  std::size_t Blocks(int level) const { return levels_[static_cast<std::size_t>(level)].size(); }
  const Cap& At(int level, std::size_t block) const { return levels_[static_cast<std::size_t>(level)][block]; }
  std::size_t First(int level, std::size_t block) const { return block << level; }
  std::size_t End(int level, std::size_t block) const;  // one past its last fix
  const Unit& Centre(int level, std::size_t block) const { return fixes_[At(level, block).centre]; }

  // Great-circle angle between any fix of one block and any of the other, at
  // most and at least.
  double Farthest(int la, std::size_t a, int lb, std::size_t b) const;
  double Nearest(int la, std::size_t a, int lb, std::size_t b) const;

 private:
  std::span<const Unit> fixes_;
  std::vector<std::vector<Cap>> levels_;
};

}  // namespace simhost::task
