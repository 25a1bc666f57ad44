// The reference host's frame rate: simhost's flight of the main job's
// session with all four plug-ins, quiet, into a scratch folder.
#include <benchmark/benchmark.h>

#include "benchmarks/checked_run.h"

#include "tests/support/host_fixture.h"
#include "tools/simhost/flight/flight.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace {

void DefaultSession(benchmark::State& state) {
  simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(GLIDING_SCENARIO);
  scenario.calendarSeconds = 1700000000;  // one calendar second: the same flight on every run
  testing_support::ScratchFolder scratch;
  simhost::flight::FlightSettings settings;
  settings.pluginFolder = GLIDING_PLUGIN_DIR;
  settings.hostFolder = scratch.Path() / simhost::flight::kHostFolderName;
  std::size_t frames = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(settings.hostFolder);
    const simhost::flight::FlightResult result = simhost::flight::Fly(scenario, settings);
    if (!result.Complete()) {
      state.SkipWithError("the session did not fly as the scenario expects");
      return;
    }
    frames += static_cast<std::size_t>(result.record.frames);
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["x_60Hz"] = benchmark::Counter(double(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(DefaultSession)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchmarks::RunChecked(argc, argv); }
