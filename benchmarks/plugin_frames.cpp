// What one frame costs each plug-in in its busiest states, loaded as the real
// library through the reference host: the time inside its time slices and
// frame call as the host's meter sees it (steady clock around the outermost
// callback), set against a plug-in whose callbacks are empty. Each benchmark
// also counts the heap allocations the plug-in's code made per frame.
//
// A scene holds a plug-in in one state. Frames the scene needs to reach or
// keep that state, and the host's own work between callbacks, are not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "benchmarks/checked_run.h"
#include "benchmarks/plugin_scenes.h"
#include "host/alloc_meter.h"

namespace {

using benchmarks::Scene;

// A frame that allocates fails the run, as it fails the tests.
bool gAllocated = false;

void FrameCost(benchmark::State& state, benchmarks::Busiest busiest) {
  std::unique_ptr<Scene> scene = benchmarks::MakeScene(busiest);
  if (!scene->Build()) {
    state.SkipWithError("the plug-in did not reach the state");
    return;
  }
  long allocations = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    while (!scene->ReachState()) {
      if (!scene->Build()) {
        state.SkipWithError("the plug-in did not reach the state again");
        return;
      }
    }
    const long before = host::meter::PluginAllocations();
    const double frame = scene->Frame();
    allocations += host::meter::PluginAllocations() - before;
    seconds += frame;
    state.SetIterationTime(frame);
  }
  gAllocated = gAllocated || allocations != 0;
  const double frames = double(state.iterations());
  state.counters["allocs_per_frame"] = double(allocations) / frames;
  state.counters["share_of_60Hz"] = seconds / frames * 60.0;
}

void Register() {
  for (const benchmarks::NamedState& s : benchmarks::kBusiestStates) {
    const benchmarks::Busiest busiest = s.state;
    benchmark::RegisterBenchmark((std::string("frame/") + s.name).c_str(),
                                 [busiest](benchmark::State& st) { FrameCost(st, busiest); })
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  const int status = benchmarks::RunChecked(argc, argv);
  if (gAllocated) std::fprintf(stderr, "plug-in code allocated on the heap during a frame\n");
  return gAllocated ? 1 : status;
}
