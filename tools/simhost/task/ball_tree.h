// A track's fixes split by place, not by time: each node the smallest cap
// about its fixes' mean that holds them, halved across its widest spread
// down to single fixes. Circling puts fixes a few seconds apart on opposite
// sides of a thermal, where blocks of time make wide caps; places keep the
// caps tight. Each node keeps the first and last time its fixes span.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tools/simhost/task/sphere.h"

namespace simhost::task {

class BallTree {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Node {
    Unit centre;
    double radius = 0.0;                     // radians, rounded up
    std::size_t first = 0, last = 0;         // the earliest and the latest fix it holds
    std::size_t halves[2] = {kNone, kNone};  // none for a single fix
  };

  explicit BallTree(std::span<const Unit> fixes);

  std::size_t Root() const { return 0; }
  const Node& At(std::size_t node) const { return nodes_[node]; }
  bool Single(std::size_t node) const { return nodes_[node].halves[0] == kNone; }

 private:
  std::size_t Build(std::span<const Unit> fixes, std::size_t from, std::size_t to);

  std::vector<std::size_t> order_;  // fix indices, each node's a stretch of it
  std::vector<Node> nodes_;
};

}  // namespace simhost::task
