// Free distance: the best chain of five fixes in time order. A chain's legs
// add up, so the best chain through a block is bounded by the best way into
// it plus the best way out of it, each found by a pass over the blocks.
// Level by level, from blocks of 64 or fewer down to single fixes, a block
// is kept at a place of the chain only if a chain through it could still
// beat the best chain of block centres found so far, which is kept; at the
// level of single fixes the pass over the blocks left is exact, and the
// longer of its chain and the one kept is the best of all.
#include <algorithm>
#include <limits>
#include <vector>

#include "tools/simhost/task/cap_tree.h"
#include "tools/simhost/task/contest.h"

namespace simhost::task {
namespace {

constexpr int kPlaces = 5;
// Blocks at the level the search begins: few enough for every pair.
constexpr std::size_t kFirstBlocks = 64;
constexpr double kNoWay = -std::numeric_limits<double>::infinity();

struct Place {
  std::vector<std::size_t> blocks;  // ascending
  std::vector<double> in;           // the longest way here, bounded
  std::vector<double> out;          // the longest way on from here, bounded
  std::vector<double> exact;        // the longest way here through centres
  std::vector<std::size_t> from;    // where that way came from, in the place before
};

}  // namespace

std::optional<FreeDistance> BestFreeDistance(std::span<const Unit> track) {
  if (track.empty()) return std::nullopt;
  const CapTree tree(track);
  int level = tree.TopLevel();
  while (level > 0 && tree.Blocks(level - 1) <= kFirstBlocks) --level;
  std::array<Place, kPlaces> places;
  for (Place& p : places) {
    for (std::size_t b = 0; b < tree.Blocks(level); ++b) p.blocks.push_back(b);
  }
  FreeDistance best;  // the longest chain of centres found
  double bestRadians = -1.0;
  for (;; --level) {
    // Forward: the way into each block from a block at or before it, and
    // the way through centres.
    for (int k = 0; k < kPlaces; ++k) {
      Place& here = places[static_cast<std::size_t>(k)];
      const std::size_t n = here.blocks.size();
      here.in.assign(n, k == 0 ? 0.0 : kNoWay);
      here.exact.assign(n, k == 0 ? 0.0 : kNoWay);
      here.from.assign(n, 0);
      here.out.assign(n, k == kPlaces - 1 ? 0.0 : kNoWay);
      if (k == 0) continue;
      const Place& before = places[static_cast<std::size_t>(k - 1)];
      for (std::size_t j = 0; j < n; ++j) {
        const std::size_t b = here.blocks[j];
        const double rb = tree.At(level, b).radius;
        const Unit& cb = tree.Centre(level, b);
        for (std::size_t i = 0; i < before.blocks.size() && before.blocks[i] <= b; ++i) {
          const std::size_t a = before.blocks[i];
          const double centres = a == b ? 0.0 : Radians(tree.Centre(level, a), cb);
          const double far = a == b ? 2.0 * rb : centres * (1.0 + 1e-12) + tree.At(level, a).radius + rb;
          here.in[j] = std::max(here.in[j], before.in[i] + far);
          if (before.exact[i] + centres > here.exact[j]) {
            here.exact[j] = before.exact[i] + centres;
            here.from[j] = i;
          }
        }
      }
    }
    // The best chain of centres so far.
    const Place& last = places[kPlaces - 1];
    std::size_t j =
        static_cast<std::size_t>(std::max_element(last.exact.begin(), last.exact.end()) - last.exact.begin());
    if (last.exact[j] > bestRadians) {
      bestRadians = last.exact[j];
      for (int k = kPlaces - 1; k >= 0; --k) {
        const Place& p = places[static_cast<std::size_t>(k)];
        best.fixes[static_cast<std::size_t>(k)] = tree.At(level, p.blocks[j]).centre;
        j = p.from[j];
      }
    }
    if (level == 0) break;
    // Backward: the way on from each block to a block at or after it.
    for (int k = kPlaces - 2; k >= 0; --k) {
      Place& here = places[static_cast<std::size_t>(k)];
      const Place& after = places[static_cast<std::size_t>(k + 1)];
      for (std::size_t i = 0; i < here.blocks.size(); ++i) {
        const std::size_t a = here.blocks[i];
        for (std::size_t m = after.blocks.size(); m-- > 0 && after.blocks[m] >= a;) {
          const std::size_t b = after.blocks[m];
          const double far = a == b ? 2.0 * tree.At(level, a).radius : tree.Farthest(level, a, level, b);
          here.out[i] = std::max(here.out[i], far + after.out[m]);
        }
      }
    }
    // Only a block a chain through which could beat the best goes on, in
    // two halves; a chain as long as the best is not looked for again.
    bool none = false;
    for (Place& p : places) {
      std::vector<std::size_t> kept;
      for (std::size_t i = 0; i < p.blocks.size(); ++i) {
        if (!(p.in[i] + p.out[i] > bestRadians)) continue;
        for (std::size_t half = 2 * p.blocks[i]; half < std::min(2 * p.blocks[i] + 2, tree.Blocks(level - 1)); ++half)
          kept.push_back(half);
      }
      p.blocks = std::move(kept);
      none = none || p.blocks.empty();
    }
    if (none) break;
  }
  best.metres = kFaiRadiusMetres * bestRadians;
  return best;
}

}  // namespace simhost::task
