// simhost, the command-line reference host: flies a gliding scenario with the
// add-on's plug-ins loaded, shows what they do as it happens, and leaves a
// trace, a map and a chart of the flight in the output folder; or puts
// plug-in libraries through the host's contract (`validate`).
//
// Exit status: 0 the flight showed what its scenario expects, with no breach
// of the plug-in contract; 1 it did not; 2 the scenario or the command line is
// bad, or the output cannot be written. For `validate`: 0 every test passed,
// 1 one failed, 2 a plug-in cannot be opened or the command line is bad.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <system_error>

#include "tools/simhost/flight/flight.h"
#include "tools/simhost/record/flight_chart.h"
#include "tools/simhost/record/flight_map.h"
#include "tools/simhost/record/trace_csv.h"
#include "tools/simhost/report/summary.h"
#include "tools/simhost/report/time_report.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/validate/validator.h"

namespace {

constexpr int kIncomplete = 1;
constexpr int kBadInput = 2;

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path PluginFolder(const std::string& given) {
  return given.empty() ? std::filesystem::weakly_canonical(ExecutableFolder() / ".." / ".." / "plugins")
                       : std::filesystem::path(given);
}

// A bare name ("towlane") is a plug-in built beside simhost; anything else is a path.
std::string PluginLibrary(const std::string& given, const std::filesystem::path& folder) {
  if (given.find('/') != std::string::npos || given.ends_with(".so")) return given;
  return (folder / (given + ".so")).string();
}

struct RunOptions {
  std::string scenario;
  std::string output = "flight";
  std::string plugins;
  double durationSeconds = -1.0;
  double frameRate = -1.0;
  double frameJitter = -1.0;
  std::int64_t jitterSeed = -1;
  std::int64_t calendarSeconds = -1;
  bool quiet = false;
  bool meter = false;
};

template <class Write>
void WriteFile(const std::filesystem::path& path, Write write) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  write(out);
  out.flush();
  if (!out) throw std::filesystem::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
}

int Run(const RunOptions& options) {
  const std::filesystem::path here = ExecutableFolder();
  const std::filesystem::path file =
      options.scenario.empty() ? here / "scenarios" / "default.toml" : std::filesystem::path(options.scenario);
  simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(file);
  if (options.durationSeconds >= 0.0) scenario.durationSeconds = options.durationSeconds;
  if (options.frameRate > 0.0) scenario.frameRate = options.frameRate;
  if (options.frameJitter >= 0.0) scenario.frameJitter = options.frameJitter;
  if (options.jitterSeed >= 0) scenario.jitterSeed = static_cast<std::uint32_t>(options.jitterSeed);
  if (options.calendarSeconds >= 0) scenario.calendarSeconds = options.calendarSeconds;

  simhost::flight::FlightSettings settings;
  settings.pluginFolder = PluginFolder(options.plugins);
  settings.outputFolder = std::filesystem::absolute(options.output);
  settings.log = options.quiet ? nullptr : stdout;
  settings.meter = options.meter;
  std::filesystem::create_directories(settings.outputFolder);

  if (!options.quiet) {
    std::printf("flying \"%s\" for %.0f s at %.0f frames per second\n%8s  %s\n", scenario.name.c_str(),
                scenario.durationSeconds, scenario.frameRate, "time s", "what happened");
  }
  const simhost::flight::FlightResult result = simhost::flight::Fly(scenario, settings);

  const std::filesystem::path& out = settings.outputFolder;
  WriteFile(out / "trace.csv", [&](std::ostream& s) { simhost::record::WriteTrace(result.record, s); });
  WriteFile(out / "map.svg", [&](std::ostream& s) { simhost::record::WriteFlightMap(result.record, s); });
  WriteFile(out / "chart.svg", [&](std::ostream& s) { simhost::record::WriteFlightChart(result.record, s); });
  std::FILE* summary = std::fopen((out / "summary.txt").c_str(), "w");
  if (summary != nullptr) {
    simhost::report::WriteSummary(result, summary);
    std::fclose(summary);
  }
  std::printf("\n");
  simhost::report::WriteSummary(result, stdout);
  std::printf("trace, map and chart in %s\n", out.c_str());
  if (options.meter) {
    std::printf("\n");
    simhost::report::WriteTimeReport(result.meter, stdout);
  }
  for (const std::string& breach : result.breaches) std::fprintf(stderr, "breach: %s\n", breach.c_str());
  return result.Complete() ? 0 : kIncomplete;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The reference host: flies gliding scenarios with the add-on's plug-ins loaded."};
  app.require_subcommand(1);
  RunOptions options;
  CLI::App* run = app.add_subcommand("run", "Fly a scenario; write trace.csv, map.svg, chart.svg and summary.txt");
  run->add_option("scenario", options.scenario, "Scenario file (default: the shipped gliding session)");
  run->add_option("-o,--output", options.output, "Output folder")->capture_default_str();
  run->add_option("-d,--duration", options.durationSeconds, "Simulated time: 1800, 90s, 30min or 1h")
      ->transform(CLI::AsNumberWithUnit(std::map<std::string, double>{{"s", 1.0}, {"min", 60.0}, {"h", 3600.0}}))
      ->check(CLI::Range(0.0, 6e7));
  run->add_option("-r,--frame-rate", options.frameRate, "Frames per second")->check(CLI::Range(1.0, 1000.0));
  run->add_option("-j,--jitter", options.frameJitter, "Each frame lasts 1/rate x (1 +- up to this)")
      ->check(CLI::Range(0.0, 0.9));
  run->add_option("--jitter-seed", options.jitterSeed, "Seed of the frame-time jitter")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{0xffffffff}));
  run->add_option("-c,--calendar-time", options.calendarSeconds,
                  "Calendar time at the start, in seconds since 1970, so the plug-ins' random draws replay exactly")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{std::numeric_limits<std::int32_t>::max()}));
  run->add_option("--plugins", options.plugins, "Folder holding the plug-in libraries");
  run->add_flag("-q,--quiet", options.quiet, "Print only the summary");
  run->add_flag("--meter", options.meter,
                "At the end, each plug-in's time per frame: minimum, mean and maximum, and against a 60 Hz frame");

  namespace validate = simhost::validate;
  validate::ValidateOptions checks;
  std::int64_t seed = -1;
  std::string pluginFolder, hostFolder, world;
  bool verbose = false;
  CLI::App* check = app.add_subcommand(
      "validate", "Put plug-in libraries through the host's contract, each test in a process of its own");
  check->add_option("plugins", checks.plugins, "Plug-in libraries: paths, or names of the built ones (towlane)")
      ->required();
  check->add_option("-s,--seed", seed, "Seed of the tests' random choices; a failure prints the one that replays it")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{0xffffffff}));
  check->add_option("-t,--test", checks.tests, "Run only this test (repeatable)")
      ->allow_extra_args(false)
      ->check(CLI::IsMember(validate::TestNames()));
  check->add_option("-f,--frames", checks.frames, "Frames of the event storm, per plug-in")
      ->capture_default_str()
      ->check(CLI::Range(0L, 100000000L));
  check->add_option("-c,--cycles", checks.cycles, "Loads and unloads, per plug-in")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000));
  check->add_option("-l,--time-limit", checks.timeLimitSeconds, "Seconds a test may take before it counts as hung")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 86400.0));
  check->add_option("--host-folder", hostFolder,
                    "Host folder the plug-ins work in, copied for every test (default: the shipped one)");
  check->add_option("--world", world,
                    "Scenario whose world (terrain, airports, user) the tests use (default: the shipped session)");
  check->add_option("--plugins", pluginFolder, "Folder holding the plug-ins named without a path");
  check->add_flag("-q,--quiet", checks.quiet, "Print only failures and the totals");
  check->add_flag("-v,--verbose", verbose, "Print every breach of a failed test, not just the first five");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kBadInput;
  }
  try {
    if (check->parsed()) {
      const std::filesystem::path here = ExecutableFolder();
      for (std::string& p : checks.plugins) p = PluginLibrary(p, PluginFolder(pluginFolder));
      checks.seedGiven = seed >= 0;
      if (checks.seedGiven) checks.seed = static_cast<std::uint32_t>(seed);
      checks.hostFolderGiven = !hostFolder.empty();
      checks.hostFolder = hostFolder.empty() ? here / "addon" : std::filesystem::absolute(hostFolder);
      checks.worldGiven = !world.empty();
      checks.worldScenario = world.empty() ? here / "scenarios" / "default.toml" : std::filesystem::absolute(world);
      checks.shownBreaches = verbose ? -1 : 5;
      checks.program = argv[0];
      return validate::Validate(checks, stdout);
    }
    return Run(options);
  } catch (const simhost::scenario::ScenarioError& e) {
    std::fprintf(stderr, "simhost: bad scenario: %s\n", e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  }
  return kBadInput;
}
