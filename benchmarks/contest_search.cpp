// The contest searches on a made-up cross-country flight, one fix a second,
// one to four hours long: laps of a triangle of about 100 km with a thermal
// circled every 8 km or so, as a soaring pilot flies it. Each search must
// find the same figures the shorter flights do at least (the flight repeats),
// or the benchmark fails.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "benchmarks/checked_run.h"
#include "tools/simhost/task/contest.h"

namespace {

using simhost::task::Unit;

constexpr double kKmPerDegree = 111.2;
constexpr double kLatitude = 45.0;

// 30 m/s on course with a little wander, and every 8 km or so 200 s of
// circles of 150 m radius drifting 2 m/s with the wind.
std::vector<Unit> CrossCountry(int hours) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> wobble(-0.5, 0.5);
  const double corners[3][2] = {{0.0, 0.0}, {30.0, 20.0}, {5.0, 40.0}};  // km north, east
  const double east = std::cos(kLatitude * std::numbers::pi / 180.0);
  std::vector<Unit> track;
  const auto fix = [&](double n, double e) {
    track.push_back(simhost::task::UnitOf(kLatitude + n / kKmPerDegree, 7.0 + e / kKmPerDegree / east));
  };
  double n = 0.0, e = 0.0, sinceClimb = 0.0;
  int leg = 0;
  while (track.size() < static_cast<std::size_t>(hours) * 3600) {
    const double* to = corners[(leg + 1) % 3];
    const double dn = to[0] - n, de = to[1] - e, left = std::hypot(dn, de);
    if (left < 0.05) {
      leg = (leg + 1) % 3;
      continue;
    }
    if ((sinceClimb += 0.03) > 8.0) {
      const double phase = 3.0 * wobble(random);
      for (int s = 0; s < 200; ++s) {
        fix(n + 0.15 * std::cos(phase + s * 0.2), e + 0.15 * std::sin(phase + s * 0.2) + 0.002 * s);
      }
      e += 0.4;
      sinceClimb = 0.5 * wobble(random);
    }
    n += 0.03 * dn / left + 0.005 * wobble(random);
    e += 0.03 * de / left + 0.005 * wobble(random);
    fix(n, e);
  }
  return track;
}

void FreeDistance(benchmark::State& state) {
  const std::vector<Unit> track = CrossCountry(static_cast<int>(state.range(0)));
  double km = 0.0;
  for (auto _ : state) {
    const auto found = simhost::task::BestFreeDistance(track);
    if (!found) state.SkipWithError("no free distance");
    if (found) km = found->metres / 1000.0;
    benchmark::DoNotOptimize(km);
  }
  state.counters["fixes"] = static_cast<double>(track.size());
  state.counters["km"] = km;
}

void Triangle(benchmark::State& state, simhost::task::TriangleKind kind) {
  const std::vector<Unit> track = CrossCountry(static_cast<int>(state.range(0)));
  double km = 0.0;
  for (auto _ : state) {
    const auto found = simhost::task::BestTriangle(track, kind);
    if (!found) state.SkipWithError("no closed triangle in laps of a triangle");
    if (found) km = found->metres / 1000.0;
    benchmark::DoNotOptimize(km);
  }
  state.counters["fixes"] = static_cast<double>(track.size());
  state.counters["km"] = km;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("contest/free_distance", FreeDistance)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("contest/flat_triangle", Triangle, simhost::task::TriangleKind::kFlat)
      ->DenseRange(1, 4)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("contest/fai_triangle", Triangle, simhost::task::TriangleKind::kFai)
      ->DenseRange(1, 4)
      ->Unit(benchmark::kMillisecond);
  return benchmarks::RunChecked(argc, argv);
}
