// The best closed triangle: a best-first search over triples of blocks of
// the track, one block for each turnpoint. A triple's bound is the longest
// perimeter its blocks' caps allow less the least gap the track allows
// around them; the triple with the highest bound is split, its widest block
// in two, until the best is three single fixes, judged exactly, whose
// length no triple left can reach.
#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>
#include <vector>

#include "tools/simhost/task/cap_tree.h"
#include "tools/simhost/task/closing_gap.h"
#include "tools/simhost/task/contest.h"

namespace simhost::task {
namespace {

// Rounding may take this much off a bound's share; a triple is kept then.
constexpr double kShareSlack = 1e-9;

struct Block {
  int level = 0;
  std::size_t index = 0;
};

struct Triple {
  double bound = 0.0;  // radians
  std::array<Block, 3> blocks;
  bool judged = false;  // single fixes, and `bound` their triangle's length
  bool operator<(const Triple& other) const { return bound < other.bound; }
};

class TriangleSearch {
 public:
  TriangleSearch(std::span<const Unit> track, TriangleKind kind)
      : track_(track), tree_(track), gap_(track, tree_), kind_(kind) {}

  std::optional<Triangle> Run() {
    const Block top{tree_.TopLevel(), 0};
    Offer({0.0, {top, top, top}, false});
    while (!open_.empty()) {
      const Triple t = open_.top();
      open_.pop();
      if (t.judged) return Judged(t);
      if (t.bound < found_) break;
      // The widest block, in two.
      std::size_t widest = 3;
      for (std::size_t k = 0; k < 3; ++k) {
        if (t.blocks[k].level == 0) continue;
        if (widest == 3 || Radius(t.blocks[k]) > Radius(t.blocks[widest])) widest = k;
      }
      const Block& b = t.blocks[widest];
      for (std::size_t half = 2 * b.index; half < std::min(2 * b.index + 2, tree_.Blocks(b.level - 1)); ++half) {
        Triple child = t;
        child.blocks[widest] = Block{b.level - 1, half};
        Offer(child);
      }
    }
    return std::nullopt;
  }

 private:
  double Radius(const Block& b) const { return tree_.At(b.level, b.index).radius; }
  std::size_t First(const Block& b) const { return tree_.First(b.level, b.index); }
  std::size_t Last(const Block& b) const { return tree_.End(b.level, b.index) - 1; }

  double Farthest(const Block& a, const Block& b) const {
    if (a.level == b.level && a.index == b.index) return 2.0 * Radius(a);
    return tree_.Farthest(a.level, a.index, b.level, b.index);
  }
  double Nearest(const Block& a, const Block& b) const {
    if (a.level == b.level && a.index == b.index) return 0.0;
    return tree_.Nearest(a.level, a.index, b.level, b.index);
  }

  // Bounds the triple and keeps it if a triangle in it may still be the best.
  void Offer(Triple t) {
    const auto& [a, b, c] = t.blocks;
    // Turnpoints in time order must fit in the blocks.
    if (First(a) > Last(b) || First(b) > Last(c) || First(a) > Last(c)) return;
    if (a.level == 0 && b.level == 0 && c.level == 0) return Judge(t);
    const double far[3] = {Farthest(a, b), Farthest(b, c), Farthest(a, c)};
    const double near[3] = {Nearest(a, b), Nearest(b, c), Nearest(a, c)};
    const double perimeter = far[0] + far[1] + far[2];
    const double gap = gap_.AtLeast(Last(a), First(c));
    if (gap > kClosingShare * perimeter * (1.0 + kShareSlack)) return;
    if (kind_ == TriangleKind::kFai) {
      for (int k = 0; k < 3; ++k) {
        const double longest = far[k] + near[(k + 1) % 3] + near[(k + 2) % 3];
        if (far[k] < (kFaiLegShare - kShareSlack) * longest) return;
      }
    }
    t.bound = perimeter - gap;
    if (t.bound < found_) return;
    open_.push(t);
  }

  void Judge(Triple t) {
    const std::size_t i1 = First(t.blocks[0]), i2 = First(t.blocks[1]), i3 = First(t.blocks[2]);
    const ClosingGap::Pair gap = Gap(i1, i3);
    const std::optional<Triangle> judged = JudgeTriangle(track_, {gap.start, i1, i2, i3, gap.finish}, kind_);
    if (!judged || judged->metres <= 0.0) return;
    t.bound = judged->metres / kFaiRadiusMetres;
    t.judged = true;
    found_ = std::max(found_, t.bound);
    open_.push(t);
  }

  std::optional<Triangle> Judged(const Triple& t) const {
    const std::size_t i1 = First(t.blocks[0]), i2 = First(t.blocks[1]), i3 = First(t.blocks[2]);
    const ClosingGap::Pair gap = gaps_.at(i1 * track_.size() + i3);
    return JudgeTriangle(track_, {gap.start, i1, i2, i3, gap.finish}, kind_);
  }

  const ClosingGap::Pair& Gap(std::size_t i1, std::size_t i3) {
    const auto [at, added] = gaps_.try_emplace(i1 * track_.size() + i3);
    if (added) at->second = gap_.Exact(i1, i3);
    return at->second;
  }

  std::span<const Unit> track_;
  CapTree tree_;
  ClosingGap gap_;
  TriangleKind kind_;
  std::priority_queue<Triple> open_;
  double found_ = 0.0;  // the longest triangle judged, radians
  std::unordered_map<std::size_t, ClosingGap::Pair> gaps_;
};

}  // namespace

std::optional<Triangle> JudgeTriangle(std::span<const Unit> track, const std::array<std::size_t, 5>& fixes,
                                      TriangleKind kind) {
  const Unit& p1 = track[fixes[1]];
  const Unit& p2 = track[fixes[2]];
  const Unit& p3 = track[fixes[3]];
  const double legs[3] = {Metres(p1, p2), Metres(p2, p3), Metres(p3, p1)};
  Triangle t;
  t.fixes = fixes;
  t.perimeterMetres = legs[0] + legs[1] + legs[2];
  t.gapMetres = Metres(track[fixes[0]], track[fixes[4]]);
  t.metres = t.perimeterMetres - t.gapMetres;
  if (t.gapMetres > kClosingShare * t.perimeterMetres) return std::nullopt;
  if (kind == TriangleKind::kFai && std::min({legs[0], legs[1], legs[2]}) < kFaiLegShare * t.perimeterMetres)
    return std::nullopt;
  return t;
}

std::optional<Triangle> BestTriangle(std::span<const Unit> track, TriangleKind kind) {
  if (track.empty()) return std::nullopt;
  return TriangleSearch(track, kind).Run();
}

}  // namespace simhost::task
