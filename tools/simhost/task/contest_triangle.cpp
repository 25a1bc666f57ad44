// The best closed triangle: a best-first search over triples of places of
// the track (ball_tree.h), one for each turnpoint. A triple's bound is the
// longest perimeter its places' caps allow less the least gap the track
// allows around them; the triple with the highest bound is split, its widest
// place in two, and triples of three single fixes are judged exactly, until
// no triple left can beat the best judged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

#include "tools/simhost/task/ball_tree.h"
#include "tools/simhost/task/cap_tree.h"
#include "tools/simhost/task/closing_gap.h"
#include "tools/simhost/task/contest.h"

namespace simhost::task {
namespace {

// Rounding may take this much off a bound's share; a triple is kept then.
constexpr double kShareSlack = 1e-9;

struct Triple {
  double bound = 0.0;  // radians
  std::array<std::size_t, 3> places{};
  bool operator<(const Triple& other) const { return bound < other.bound; }
};

class TriangleSearch {
 public:
  TriangleSearch(std::span<const Unit> track, TriangleKind kind)
      : track_(track), places_(track), blocks_(track), gap_(track, blocks_), kind_(kind) {}

  // `seed`, a triangle of the track found beforehand: none shorter is kept,
  // so the open triples stay few; it is the answer when none beats it.
  std::optional<Triangle> Run(const std::optional<Triangle>& seed) {
    best_ = seed;
    if (seed) found_ = seed->metres / kFaiRadiusMetres;
    const std::size_t root = places_.Root();
    Offer({0.0, {root, root, root}});
    const std::size_t most = kTriangleWorkLeast + kTriangleWorkPerFix * track_.size();
    for (std::size_t work = most; !open_.empty(); --work) {
      const Triple t = open_.top();
      if (t.bound <= found_) break;  // nothing left can beat the best judged
      if (work == 0) {
        if (best_) best_->atMostMetres = t.bound * kFaiRadiusMetres;
        break;
      }
      open_.pop();
      // The widest place, in two.
      std::size_t widest = 3;
      for (std::size_t k = 0; k < 3; ++k) {
        if (places_.Single(t.places[k])) continue;
        if (widest == 3 || Node(t.places[k]).radius > Node(t.places[widest]).radius) widest = k;
      }
      for (const std::size_t half : Node(t.places[widest]).halves) {
        Triple child = t;
        child.places[widest] = half;
        Offer(child);
      }
    }
    return best_;
  }

 private:
  const BallTree::Node& Node(std::size_t place) const { return places_.At(place); }

  double Farthest(std::size_t a, std::size_t b) const {
    if (a == b) return 2.0 * Node(a).radius;
    return Radians(Node(a).centre, Node(b).centre) * (1.0 + 1e-12) + Node(a).radius + Node(b).radius;
  }
  double Nearest(std::size_t a, std::size_t b) const {
    if (a == b) return 0.0;
    return std::max(0.0, Radians(Node(a).centre, Node(b).centre) * (1.0 - 1e-12) - Node(a).radius - Node(b).radius);
  }

  // Bounds the triple and keeps it if a triangle in it may still be the best.
  void Offer(Triple t) {
    const BallTree::Node &a = Node(t.places[0]), &b = Node(t.places[1]), &c = Node(t.places[2]);
    // Turnpoints in time order must be possible among the places' fixes.
    if (a.first > b.last || b.first > c.last || a.first > c.last) return;
    if (places_.Single(t.places[0]) && places_.Single(t.places[1]) && places_.Single(t.places[2])) return Judge(t);
    const auto& [pa, pb, pc] = t.places;
    const double far[3] = {Farthest(pa, pb), Farthest(pb, pc), Farthest(pa, pc)};
    const double near[3] = {Nearest(pa, pb), Nearest(pb, pc), Nearest(pa, pc)};
    const double perimeter = far[0] + far[1] + far[2];
    const double gap = gap_.AtLeast(a.last, c.first);
    if (gap > kClosingShare * perimeter * (1.0 + kShareSlack)) return;
    if (kind_ == TriangleKind::kFai) {
      for (int k = 0; k < 3; ++k) {
        const double longest = far[k] + near[(k + 1) % 3] + near[(k + 2) % 3];
        if (far[k] < (kFaiLegShare - kShareSlack) * longest) return;
      }
    }
    t.bound = perimeter - gap;
    if (t.bound <= found_) return;
    open_.push(t);
  }

  void Judge(Triple t) {
    const std::size_t i1 = Node(t.places[0]).first, i2 = Node(t.places[1]).first, i3 = Node(t.places[2]).first;
    if (i1 > i2 || i2 > i3) return;
    // The exact gap is a search of the track: first what its bound allows.
    const double perimeter =
        Radians(track_[i1], track_[i2]) + Radians(track_[i2], track_[i3]) + Radians(track_[i3], track_[i1]);
    if ((perimeter - gap_.AtLeast(i1, i3)) * (1.0 + 1e-12) <= found_) return;
    const ClosingGap::Pair& gap = Gap(i1, i3);
    const std::optional<Triangle> judged = JudgeTriangle(track_, {gap.start, i1, i2, i3, gap.finish}, kind_);
    if (!judged || judged->metres <= 0.0) return;
    if (judged->metres / kFaiRadiusMetres <= found_) return;
    found_ = judged->metres / kFaiRadiusMetres;
    best_ = judged;
  }

  std::uint64_t Key(std::size_t i1, std::size_t i3) const {
    return static_cast<std::uint64_t>(i1) * track_.size() + i3;
  }

  const ClosingGap::Pair& Gap(std::size_t i1, std::size_t i3) {
    const auto [at, added] = gaps_.try_emplace(Key(i1, i3));
    if (added) at->second = gap_.Exact(i1, i3);
    return at->second;
  }

  std::span<const Unit> track_;
  BallTree places_;
  CapTree blocks_;  // of time, for the gaps
  ClosingGap gap_;
  TriangleKind kind_;
  std::priority_queue<Triple> open_;
  std::optional<Triangle> best_;
  double found_ = 0.0;                                        // the longest triangle judged, radians
  std::unordered_map<std::uint64_t, ClosingGap::Pair> gaps_;  // by the pair of turnpoints
};

// The triangle on these turnpoints with the start and finish nearest each
// other on the whole track.
std::optional<Triangle> Closed(std::span<const Unit> track, std::array<std::size_t, 5> fixes, TriangleKind kind) {
  double nearest = Chord(track[fixes[0]], track[fixes[4]]);  // a distance's monotone twin
  for (std::size_t start = 0; start <= fixes[1]; ++start) {
    for (std::size_t finish = fixes[3]; finish < track.size(); ++finish) {
      const double gap = Chord(track[start], track[finish]);
      if (gap < nearest) {
        nearest = gap;
        fixes[0] = start;
        fixes[4] = finish;
      }
    }
  }
  return JudgeTriangle(track, fixes, kind);
}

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
  // A long track is first searched a fix in `stride`: the best triangle of
  // that is one of the whole track's, which then only keeps the triples that
  // may beat it, and is the answer should the search run out of work. Its
  // start and finish are judged again on the whole track.
  constexpr std::size_t kSeedFixes = 1500;
  std::optional<Triangle> seed;
  if (track.size() > 2 * kSeedFixes) {
    const std::size_t stride = (track.size() + kSeedFixes - 1) / kSeedFixes;
    std::vector<Unit> thinned;
    for (std::size_t i = 0; i < track.size(); i += stride) thinned.push_back(track[i]);
    if (const std::optional<Triangle> coarse = TriangleSearch(thinned, kind).Run(std::nullopt)) {
      std::array<std::size_t, 5> fixes = coarse->fixes;
      for (std::size_t& f : fixes) f *= stride;
      seed = Closed(track, fixes, kind);
    }
  }
  return TriangleSearch(track, kind).Run(seed);
}

}  // namespace simhost::task
