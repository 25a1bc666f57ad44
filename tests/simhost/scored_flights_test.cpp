// Every shipped scenario flown and scored from its one-second track: the
// free distance the same as the plain pass over every chain of fixes finds,
// the triangles at least as long as every triangle of the track thinned to
// a fix in ten (all of whose triangles are the track's) and, on flights of
// up to an hour, the same to the metre as every triple of the whole track
// gives; FAI within flat within free, and a task's figures consistent with
// themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/flight/flight.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/task/contest.h"
#include "tools/simhost/task/scored_track.h"

namespace {

namespace fs = std::filesystem;
using simhost::task::Unit;

double AllChainsMetres(const std::vector<Unit>& t) {
  std::vector<double> best(t.size(), 0.0), next(t.size());
  for (int leg = 0; leg < 4; ++leg) {
    for (std::size_t j = 0; j < t.size(); ++j) {
      next[j] = 0.0;
      for (std::size_t i = 0; i <= j; ++i) next[j] = std::max(next[j], best[i] + simhost::task::Metres(t[i], t[j]));
    }
    best.swap(next);
  }
  return *std::max_element(best.begin(), best.end());
}

// The best flat and FAI triangles over every triple of fixes in time order,
// each with the start and finish nearest each other before its first and
// after its last turnpoint. Only pairs of first and last turnpoint that the
// triangle inequality rules out are skipped: the middle leg is at most the
// other two, so no triangle on them is longer than twice the closing leg and
// the longest first leg so far, nor than `floor`, the shortest the search
// may be right with: a triangle longer than what it found is still found.
struct Triangles {
  double flat = 0.0, fai = 0.0;
};
[[maybe_unused]] Triangles EveryTriple(const std::vector<Unit>& t, const Triangles& floor) {
  const std::size_t n = t.size();
  std::vector<float> d(n * n);  // to a millimetre in a hundred kilometres
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) d[i * n + j] = static_cast<float>(simhost::task::Metres(t[i], t[j]));
  }
  const double closing = simhost::task::kClosingShare, faiLeg = simhost::task::kFaiLegShare;
  Triangles best;  // what it found itself, so that a search that found nothing shows
  std::vector<float> gap(n, std::numeric_limits<float>::infinity());  // least start-to-finish so far, by last turnpoint
  for (std::size_t first = 0; first < n; ++first) {
    const float* from = &d[first * n];
    // A start at or before `first`, a finish at or after the last turnpoint.
    float nearest = std::numeric_limits<float>::infinity();
    for (std::size_t last = n; last-- > 0;) gap[last] = std::min(gap[last], nearest = std::min(nearest, from[last]));
    double longestFirstLeg = 0.0;
    for (std::size_t last = first; last < n; ++last) {
      const double closingLeg = from[last], g = gap[last];
      longestFirstLeg = std::max(longestFirstLeg, closingLeg);
      const double beat = std::min(std::max(best.flat, floor.flat), std::max(best.fai, floor.fai));
      if (2.0 * (closingLeg + longestFirstLeg) - g <= beat) continue;
      const float* to = &d[last * n];
      double longest = 0.0, fai = 0.0;
      for (std::size_t middle = first; middle <= last; ++middle) {
        const double a = from[middle], b = to[middle], perimeter = a + b + closingLeg;
        longest = std::max(longest, a + b);
        const bool ok = std::min({a, b, closingLeg}) >= faiLeg * perimeter && g <= closing * perimeter;
        fai = std::max(fai, ok ? perimeter - g : 0.0);
      }
      const double perimeter = longest + closingLeg;
      if (g <= closing * perimeter) best.flat = std::max(best.flat, perimeter - g);
      best.fai = std::max(best.fai, fai);
    }
  }
  return best;
}

TEST(ScoredFlights, EveryShippedScenarioScoresAsAnExhaustiveSearchOfItsTrack) {
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(GLIDING_SOURCE_DIR) / "scenarios")) {
    if (e.path().extension() != ".toml") continue;
    SCOPED_TRACE(e.path().filename().string());
    simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(e.path());
    scenario.calendarSeconds = 1700000000;
    testing_support::ScratchFolder scratch;
    simhost::flight::FlightSettings settings;
    settings.pluginFolder = GLIDING_PLUGIN_DIR;
    settings.hostFolder = scratch.Path() / simhost::flight::kHostFolderName;
    const simhost::flight::FlightResult result = simhost::flight::Fly(scenario, settings);
    const simhost::analysis::FlightAnalysis a = simhost::analysis::AnalyseFlight(result.record);
    const std::vector<simhost::task::Fix> track = simhost::task::ScoredTrack(result.record);
    ASSERT_GT(track.size(), 600u);
    ASSERT_TRUE(a.contest && a.contest->freeDistance);
    // One fix a second from the release.
    for (std::size_t i = 1; i < track.size(); ++i) {
      ASSERT_EQ(std::floor(track[i].seconds), std::floor(track[i - 1].seconds) + 1.0) << i;
    }
    std::vector<Unit> units, thinned;
    for (std::size_t i = 0; i < track.size(); ++i) {
      units.push_back(track[i].at);
      if (i % 10 == 0) thinned.push_back(track[i].at);
    }
    const double free = a.contest->freeDistance->distanceKm * 1000.0;
    EXPECT_NEAR(free, AllChainsMetres(units), 1e-6);
    const double flat = a.contest->flatTriangle ? a.contest->flatTriangle->distanceKm * 1000.0 : 0.0;
    const double fai = a.contest->faiTriangle ? a.contest->faiTriangle->distanceKm * 1000.0 : 0.0;
    EXPECT_LE(fai, flat);
    EXPECT_LE(flat, free);
    const auto coarse = simhost::task::BestTriangle(thinned, simhost::task::TriangleKind::kFlat);
    EXPECT_GE(flat, coarse ? coarse->metres - 1e-6 : 0.0);
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
    // Every triple of the whole one-second track: billions in an hour's
    // flight, and too long a wait in a longer one.
    if (units.size() <= 4000) {
      const Triangles every = EveryTriple(units, {std::max(flat - 1.0, 0.0), std::max(fai - 1.0, 0.0)});
      EXPECT_NEAR(flat, every.flat, 1.0);
      EXPECT_NEAR(fai, every.fai, 1.0);
    }
#endif
    if (a.task) {
      EXPECT_LE(a.task->flownKm, a.task->distanceKm + 1e-9);
      if (a.task->finished) {
        ASSERT_TRUE(a.task->speedKmh);
        EXPECT_NEAR(*a.task->speedKmh, a.task->distanceKm / (*a.task->finishSeconds - *a.task->startSeconds) * 3600.0,
                    1e-9);
        EXPECT_EQ(a.task->turnpointSeconds.size(), result.record.task->turnpoints.size());
      }
    }
    std::printf("%s: free %.3f km, flat %.3f km, FAI %.3f km from %zu fixes\n", scenario.name.c_str(), free / 1000.0,
                flat / 1000.0, fai / 1000.0, track.size());
  }
}

}  // namespace
