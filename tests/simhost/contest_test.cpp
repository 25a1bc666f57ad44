// The contest searches against a brute force over every choice of fixes on
// small made-up tracks, against triangles worked out by hand, and against
// what must hold whatever the track: the FAI triangle never longer than the
// flat one, nor that than the free distance, and every figure the same for
// the track turned about any axis or flown backward.
#include "tools/simhost/task/contest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace simhost::task {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A wandering flight near (lat, lon): glides of a few kilometres, and now
// and then a thermal's tight circle of fixes.
std::vector<Unit> RandomTrack(unsigned seed, int fixes) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double lat = 45.0, lon = 7.0, heading = unit(random) * 2.0 * std::numbers::pi;
  std::vector<Unit> track;
  for (int i = 0; i < fixes; ++i) {
    track.push_back(UnitOf(lat, lon));
    const bool circling = unit(random) < 0.3;
    heading += circling ? 1.2 : (unit(random) - 0.5) * 2.0;
    const double km = circling ? 0.2 : 1.0 + 8.0 * unit(random);
    lat += km / 111.2 * std::cos(heading);
    lon += km / 111.2 * std::sin(heading) / std::cos(lat * kDegree);
  }
  return track;
}

// One fix a second: glides at 30 m/s that wander, and now and then a
// thermal's circles of 150 m drifting with the wind.
std::vector<Unit> GliderTrack(unsigned seed, int fixes) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double north = 0.0, east = 0.0, heading = unit(random) * 2.0 * std::numbers::pi;
  std::vector<Unit> track;
  const auto add = [&](double n, double e) {
    track.push_back(UnitOf(45.0 + n / 111.2, 7.0 + e / 111.2 / std::cos(45.0 * kDegree)));
  };
  while (static_cast<int>(track.size()) < fixes) {
    if (unit(random) < 0.004) {
      for (int s = 0; s < 150; ++s) add(north + 0.15 * std::cos(s * 0.2), east + 0.15 * std::sin(s * 0.2) + 0.002 * s);
      east += 0.3;
    }
    heading += (unit(random) - 0.5) * 0.05;
    north += 0.03 * std::cos(heading);
    east += 0.03 * std::sin(heading);
    add(north, east);
  }
  track.resize(static_cast<std::size_t>(fixes));
  return track;
}

double BruteFreeDistance(const std::vector<Unit>& t) {
  const std::size_t n = t.size();
  double best = 0.0;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a; b < n; ++b)
      for (std::size_t c = b; c < n; ++c)
        for (std::size_t d = c; d < n; ++d)
          for (std::size_t e = d; e < n; ++e)
            best = std::max(best, Metres(t[a], t[b]) + Metres(t[b], t[c]) + Metres(t[c], t[d]) + Metres(t[d], t[e]));
  return best;
}

double BruteTriangle(const std::vector<Unit>& t, TriangleKind kind) {
  const std::size_t n = t.size();
  double best = 0.0;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a; b < n; ++b)
      for (std::size_t c = b; c < n; ++c)
        for (std::size_t d = c; d < n; ++d)
          for (std::size_t e = d; e < n; ++e) {
            if (const auto judged = JudgeTriangle(t, {a, b, c, d, e}, kind)) best = std::max(best, judged->metres);
          }
  return best;
}

double Scored(const std::optional<Triangle>& t) { return t ? t->metres : 0.0; }

TEST(ContestSearch, FindsWhatEveryChoiceOfFixesFindsOnSmallTracks) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const std::vector<Unit> track = RandomTrack(seed, 5 + static_cast<int>(seed % 24));
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << track.size() << " fixes");
    const std::optional<FreeDistance> free = BestFreeDistance(track);
    ASSERT_TRUE(free);
    EXPECT_NEAR(free->metres, BruteFreeDistance(track), 1e-6);
    double legs = 0.0;
    for (std::size_t k = 1; k < 5; ++k) {
      EXPECT_LE(free->fixes[k - 1], free->fixes[k]);
      legs += Metres(track[free->fixes[k - 1]], track[free->fixes[k]]);
    }
    EXPECT_NEAR(legs, free->metres, 1e-6) << "the fixes it names make its distance";
    for (const TriangleKind kind : {TriangleKind::kFlat, TriangleKind::kFai}) {
      const std::optional<Triangle> found = BestTriangle(track, kind);
      EXPECT_NEAR(Scored(found), BruteTriangle(track, kind), 1e-6) << (kind == TriangleKind::kFai ? "FAI" : "flat");
      if (found) {
        const auto again = JudgeTriangle(track, found->fixes, kind);
        ASSERT_TRUE(again) << "the fixes it names make a triangle of its kind";
        EXPECT_EQ(again->metres, found->metres);
        EXPECT_TRUE(std::is_sorted(found->fixes.begin(), found->fixes.end()));
      }
    }
  }
}

// Every chain of five fixes, by the plain quadratic pass over all of them.
double EveryChain(const std::vector<Unit>& t) {
  std::vector<double> best(t.size(), 0.0), next(t.size());
  for (int leg = 0; leg < 4; ++leg) {
    for (std::size_t j = 0; j < t.size(); ++j) {
      next[j] = 0.0;
      for (std::size_t i = 0; i <= j; ++i) next[j] = std::max(next[j], best[i] + Metres(t[i], t[j]));
    }
    best.swap(next);
  }
  return *std::max_element(best.begin(), best.end());
}

// Every triple of turnpoints, each with the closest start and finish
// around it from a table of the least gap for every pair.
double EveryTriple(const std::vector<Unit>& t, TriangleKind kind) {
  const std::size_t n = t.size();
  // gap[a][b]: the least distance from a fix at or before a to one at or after b.
  std::vector<std::vector<std::pair<double, std::array<std::size_t, 2>>>> gap(
      n, std::vector<std::pair<double, std::array<std::size_t, 2>>>(n));
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = n; b-- > a;) {
      gap[a][b] = {Metres(t[a], t[b]), {a, b}};
      if (a > 0 && gap[a - 1][b].first < gap[a][b].first) gap[a][b] = gap[a - 1][b];
      if (b + 1 < n && gap[a][b + 1].first < gap[a][b].first) gap[a][b] = gap[a][b + 1];
    }
  }
  double best = 0.0;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a; b < n; ++b)
      for (std::size_t c = b; c < n; ++c) {
        const auto& [start, finish] = gap[a][c].second;
        if (const auto judged = JudgeTriangle(t, {start, a, b, c, finish}, kind)) best = std::max(best, judged->metres);
      }
  return best;
}

TEST(ContestSearch, FindsWhatAnExhaustiveSearchFindsOnLongerTracks) {
  // Long enough that whole blocks and places are bounded and passed over:
  // wandering tracks, and a glider's a fix a second.
  for (unsigned seed = 50; seed < 54; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::vector<Unit> wandering = RandomTrack(seed, 240);
    EXPECT_NEAR(BestFreeDistance(wandering)->metres, EveryChain(wandering), 1e-6);
    EXPECT_NEAR(Scored(BestTriangle(wandering, TriangleKind::kFlat)), EveryTriple(wandering, TriangleKind::kFlat),
                1e-6);
    EXPECT_NEAR(Scored(BestTriangle(wandering, TriangleKind::kFai)), EveryTriple(wandering, TriangleKind::kFai), 1e-6);
    const std::vector<Unit> glider = GliderTrack(seed, 1500);
    EXPECT_NEAR(BestFreeDistance(glider)->metres, EveryChain(glider), 1e-6);
    const std::vector<Unit> shorter(glider.begin(), glider.begin() + 240);
    EXPECT_NEAR(Scored(BestTriangle(shorter, TriangleKind::kFlat)), EveryTriple(shorter, TriangleKind::kFlat), 1e-6);
  }
}

// A track along the sides of a triangle, a fix every kilometre or so,
// starting at `start` and ending `gapKm` short of it along the last side.
std::vector<Unit> AroundTriangle(const std::vector<std::array<double, 2>>& corners, double gapKm) {
  std::vector<Unit> track;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::array<double, 2>& a = corners[k];
    const std::array<double, 2>& b = corners[(k + 1) % 3];
    const Unit ua = UnitOf(a[0], a[1]), ub = UnitOf(b[0], b[1]);
    const double km = Metres(ua, ub) / 1000.0;
    const double to = k == 2 ? (km - gapKm) / km : 1.0;
    const int steps = static_cast<int>(std::ceil(km));
    for (int s = 0; s < steps; ++s) {
      const double f = to * s / steps;
      track.push_back(UnitOf(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])));
    }
    if (k == 2) track.push_back(UnitOf(a[0] + to * (b[0] - a[0]), a[1] + to * (b[1] - a[1])));
  }
  return track;
}

TEST(ContestSearch, ScoresTrianglesWorkedOutByHand) {
  const double r = kFaiRadiusMetres;
  // Legs along the equator and the meridian, 0.5° each, and the hypotenuse
  // by the spherical cosine rule: each leg at least 29 % of the perimeter.
  const double side = r * 0.5 * kDegree;
  const double hypotenuse = r * std::acos(std::cos(0.5 * kDegree) * std::cos(0.5 * kDegree));
  const double right = 2.0 * side + hypotenuse;
  // 0.1° and 0.6° along the equator and back: its short leg is 14 % of it.
  const double thin = r * (0.6 + 0.6) * kDegree;
  struct Case {
    const char* what;
    std::vector<std::array<double, 2>> corners;  // latitude, longitude
    double gapKm;
    double flatMetres, faiMetres;  // 0: none
  };
  const Case cases[] = {
      {"a right triangle, closed at its start", {{0.0, 0.0}, {0.0, 0.5}, {0.5, 0.0}}, 0.0, right, right},
      {"the same finished 3 km short: the gap is taken off",
       {{0.0, 0.0}, {0.0, 0.5}, {0.5, 0.0}},
       3.0,
       right - 3000.0,
       right - 3000.0},
      {"a thin triangle is flat, never FAI", {{0.0, 0.0}, {0.0, 0.6}, {0.0001, 0.1}}, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Unit> track = AroundTriangle(c.corners, c.gapKm);
    const double flat = c.flatMetres > 0.0 ? c.flatMetres : thin;
    EXPECT_NEAR(Scored(BestTriangle(track, TriangleKind::kFlat)), flat, flat * 1e-3);
    if (c.faiMetres > 0.0) {
      EXPECT_NEAR(Scored(BestTriangle(track, TriangleKind::kFai)), c.faiMetres, 1.0);
      EXPECT_NEAR(Scored(BestTriangle(track, TriangleKind::kFlat)), c.flatMetres, 1.0);
    } else {
      EXPECT_LT(Scored(BestTriangle(track, TriangleKind::kFai)), 0.5 * thin);
    }
  }
}

TEST(ContestRules, ATriangleClosesWithinAFifthAndIsFaiWithEachLegAtLeast28Percent) {
  // An isosceles triangle of about 100 km near the equator, its base along
  // it, and a finish `gapKm` north of the start.
  const double kmPerDegree = kFaiRadiusMetres / 1000.0 * kDegree;
  const auto at = [&](double northKm, double eastKm) { return UnitOf(northKm / kmPerDegree, eastKm / kmPerDegree); };
  struct Case {
    double baseKm, gapKm;
    bool closed, fai;
  };
  const Case cases[] = {
      {29.0, 0.0, true, true},     // the base 29 % of the perimeter
      {27.0, 0.0, true, false},    // 27 %: flat only
      {29.0, 19.0, true, true},    // a gap of 19 % is taken off
      {29.0, 21.0, false, false},  // 21 %: not closed
  };
  for (const Case& c : cases) {
    const double side = (100.0 - c.baseKm) / 2.0;
    const double height = std::sqrt(side * side - c.baseKm * c.baseKm / 4.0);
    const std::vector<Unit> track{at(0, 0), at(0, c.baseKm), at(height, c.baseKm / 2), at(0, 0), at(c.gapKm, 0)};
    SCOPED_TRACE(testing::Message() << "base " << c.baseKm << " km, gap " << c.gapKm << " km");
    const auto flat = JudgeTriangle(track, {0, 1, 2, 3, 4}, TriangleKind::kFlat);
    const auto fai = JudgeTriangle(track, {0, 1, 2, 3, 4}, TriangleKind::kFai);
    EXPECT_EQ(flat.has_value(), c.closed);
    EXPECT_EQ(fai.has_value(), c.fai);
    if (flat) {
      EXPECT_NEAR(flat->perimeterMetres, 100000.0, 50.0);
      EXPECT_NEAR(flat->gapMetres, c.gapKm * 1000.0, 1.0);
      EXPECT_DOUBLE_EQ(flat->metres, flat->perimeterMetres - flat->gapMetres);
    }
  }
}

// Turns every fix about an axis through the earth's centre.
std::vector<Unit> Turned(std::vector<Unit> track, const Unit& axis, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  for (Unit& p : track) {
    const double dot = axis.x * p.x + axis.y * p.y + axis.z * p.z;
    const Unit cross{axis.y * p.z - axis.z * p.y, axis.z * p.x - axis.x * p.z, axis.x * p.y - axis.y * p.x};
    p = {p.x * c + cross.x * s + axis.x * dot * (1 - c), p.y * c + cross.y * s + axis.y * dot * (1 - c),
         p.z * c + cross.z * s + axis.z * dot * (1 - c)};
  }
  return track;
}

TEST(ContestSearch, HoldsItsInvariantsOnLongerTracks) {
  for (unsigned seed = 100; seed < 106; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::vector<Unit> track = RandomTrack(seed, 400);
    const double free = BestFreeDistance(track)->metres;
    const double flat = Scored(BestTriangle(track, TriangleKind::kFlat));
    const double fai = Scored(BestTriangle(track, TriangleKind::kFai));
    EXPECT_LE(fai, flat);
    EXPECT_LE(flat, free);
    std::vector<Unit> backward(track.rbegin(), track.rend());
    const Unit anchor = UnitOf(45.0, 7.0);
    for (const std::vector<Unit>& same :
         {backward, Turned(track, anchor, 1.0), Turned(track, Unit{0.0, 0.0, 1.0}, 2.5)}) {
      EXPECT_NEAR(BestFreeDistance(same)->metres, free, 1e-3);
      EXPECT_NEAR(Scored(BestTriangle(same, TriangleKind::kFlat)), flat, 1e-3);
      EXPECT_NEAR(Scored(BestTriangle(same, TriangleKind::kFai)), fai, 1e-3);
    }
  }
}

TEST(ContestSearch, TakesTracksTooShortToScore) {
  EXPECT_FALSE(BestFreeDistance({}));
  EXPECT_FALSE(BestTriangle({}, TriangleKind::kFlat));
  const std::vector<Unit> one{UnitOf(10.0, 10.0)};
  EXPECT_EQ(BestFreeDistance(one)->metres, 0.0);
  EXPECT_FALSE(BestTriangle(one, TriangleKind::kFlat));
  const std::vector<Unit> two{UnitOf(10.0, 10.0), UnitOf(10.0, 10.1)};
  EXPECT_NEAR(BestFreeDistance(two)->metres, Metres(two[0], two[1]), 1e-9);
  EXPECT_FALSE(BestTriangle(two, TriangleKind::kFai));
}

// Hours of circling the same three thermals, lap after lap, hold rings of
// nearly equal triangles, more than a search can split: it ends within its
// work and says how long a triangle could still be, never less than the one
// it gives, which is at least the best of the track a fix in ten.
TEST(ContestSearch, StopsOnHoursOfTheSameThermalsSayingHowLongATriangleCouldBe) {
  constexpr double kmPerDegree = 6371.0 * 3.141592653589793 / 180.0;
  const auto at = [&](double northKm, double eastKm) {
    return UnitOf(45.0 + northKm / kmPerDegree, 7.0 + eastKm / kmPerDegree / std::cos(45.0 * kDegree));
  };
  const double thermals[3][2] = {{0.0, 0.0}, {8.0, 1.0}, {2.0, 7.0}};
  std::vector<Unit> track;
  for (int lap = 0; lap < 12; ++lap) {
    for (const auto& t : thermals) {
      for (int s = 0; s < 200; ++s) {  // five turns of 40 s, 150 m wide
        const double a = 2.0 * 3.141592653589793 * s / 40.0;
        track.push_back(at(t[0] + 0.15 * std::cos(a), t[1] + 0.15 * std::sin(a)));
      }
    }
  }
  std::vector<Unit> thinned;
  for (std::size_t i = 0; i < track.size(); i += 10) thinned.push_back(track[i]);
  for (const TriangleKind kind : {TriangleKind::kFlat, TriangleKind::kFai}) {
    const auto best = BestTriangle(track, kind);
    const auto coarse = BestTriangle(thinned, kind);
    ASSERT_TRUE(best && coarse);
    EXPECT_GE(best->metres, coarse->metres - 1e-6);
    if (best->atMostMetres) {
      EXPECT_GE(*best->atMostMetres, best->metres);
    }
  }
}

}  // namespace
}  // namespace simhost::task
