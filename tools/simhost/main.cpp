// simhost, the command-line reference host: flies a gliding scenario with the
// add-on's plug-ins loaded, shows what they do as it happens, and leaves a
// trace, a map and a chart of the flight in the output folder; or puts
// plug-in libraries through the host's contract (`validate`).
//
// Exit status: 0 the flight showed what its scenario expects, with no breach
// of the plug-in contract; 1 it did not; 2 the scenario or the command line is
// bad, or the output cannot be written. For `validate`: 0 every test passed,
// 1 one failed, 2 a plug-in cannot be opened or the command line is bad, 3
// the host itself failed while a test ran.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/platform/library.h"
#include "tools/simhost/flight/flight.h"
#include "tools/simhost/layout/shipped_files.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/output/output_folder.h"
#include "tools/simhost/record/flight_chart.h"
#include "tools/simhost/record/flight_map.h"
#include "tools/simhost/report/console_text.h"
#include "tools/simhost/report/summary.h"
#include "tools/simhost/report/time_report.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/validate/validator.h"

namespace {

// Of the two, only this one follows a finished flight; the other covers every exception caught in
// main and a command line the parser refuses.
constexpr int kIncomplete = 1;
constexpr int kBadInput = 2;

// Only picks the folder and does not look at the disk; a run has CheckedPluginFolder do that.
std::filesystem::path PluginFolder(const std::string& given) {
  return given.empty() ? simhost::layout::ShippedFilesOfThisProgram().plugins : std::filesystem::path(given);
}

// A bare name ("towlane") is a plug-in built beside simhost; anything else is a path.
std::string PluginLibrary(const std::string& given, const std::filesystem::path& folder) {
  // With a suffix of ".so", "towlane" becomes towlane.so in `folder`, while "towlane.so" and
  // "./towlane" are kept as given and so are relative to the current directory.
  if (given.find_first_of("/\\") != std::string::npos || given.ends_with(host::platform::kLibrarySuffix)) return given;
  return (folder / (given + host::platform::kLibrarySuffix)).string();
}

// A negative number marks an option that was not given, and Run then keeps the scenario's own
// value. The parser's ranges refuse negative input, so a user cannot enter the marker by accident.
struct RunOptions {
  std::string scenario;
  std::string output = "flight";
  std::string plugins;
  double durationSeconds = -1.0;
  double frameRate = -1.0;
  double frameJitter = -1.0;
  std::int64_t jitterSeed = -1;
  std::int64_t calendarSeconds = -1;
  long traceEvery = 1;
  bool noTrace = false;
  bool quiet = false;
  bool meter = false;
};

// What a run writes into its output folder.
constexpr const char* kTrace = "trace.csv";
// Each name here also has to stand in the list Run hands to the OutputFolder.
constexpr const char* kMap = "map.svg";
constexpr const char* kChart = "chart.svg";
constexpr const char* kSummary = "summary.txt";

// The first Ctrl-C (or a SIGTERM) ends the flight after its current frame, so
// that what was flown is still written; a second one ends simhost at once.
volatile std::sig_atomic_t gStopSignal = 0;

// Does no more than store the number, because a handler may interrupt any code and little else is
// allowed in it. The number itself is kept, as Run builds the exit status from it.
extern "C" void OnStopSignal(int signal) { gStopSignal = signal; }

// Installs the same handler for both signals, in such a way that it serves for one delivery of
// each.
void StopOnSignals() {
#ifdef _WIN32
  // The platform's signal() restores the default handler on delivery.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#else
  // The word struct is needed, since a function of the same name would otherwise hide the type.
  // The braces zero the members not set below.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // Puts the default action back once the signal is delivered. Without it a second Ctrl-C would
  // merely set the flag again, and a flight stuck inside a frame could not be stopped from the
  // keyboard.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
}

// A mistake on the command line that the parser cannot see.
struct UsageError {
  std::string text;
};

// Follows links, so a link to a folder is accepted. Asking with an error code turns a missing path
// into a file type to test, which gives the user a message naming the option instead of a bare
// system error.
std::filesystem::path CheckedPluginFolder(const std::string& given) {
  const std::filesystem::path folder = PluginFolder(given);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found)
    throw UsageError{"--plugins " + folder.string() + ": does not exist"};
  if (status.type() != std::filesystem::file_type::directory)
    throw UsageError{"--plugins " + folder.string() + ": is not a folder"};
  return folder;
}

// The summary as one text, so it goes to the terminal and to its file alike.
std::string SummaryText(const simhost::flight::FlightResult& result) {
#ifdef _WIN32
  // The summary writer wants a C stream, and this platform has no in-memory one, so the text takes
  // a detour through a temporary file that vanishes when closed.
  std::FILE* out = std::tmpfile();
  if (out == nullptr) throw std::runtime_error(std::string("cannot make a scratch file: ") + std::strerror(errno));
  simhost::report::WriteSummary(result, out);
  std::string summary;
  std::rewind(out);
  char chunk[4096];
  // A short read is not the end; only a read of zero bytes stops the loop.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, out)) > 0;) summary.append(chunk, got);
  std::fclose(out);
  return summary;
#else
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  if (out == nullptr) throw std::bad_alloc();
  simhost::report::WriteSummary(result, out);
  // Closing comes before the text is used: it flushes the stream and brings `text` and `size` up
  // to date. The buffer was allocated by the stream but belongs to the caller, hence the free
  // below.
  std::fclose(out);
  std::string summary(text, size);
  std::free(text);
  return summary;
#endif
}

// Settles everything that can be wrong with the input first, then prepares the output folder,
// flies, and writes the results. An exception at any point leaves through main, which reports it,
// so the later outputs are not written.
int Run(const RunOptions& options) {
  const std::filesystem::path file = options.scenario.empty()
                                         ? simhost::layout::ShippedFilesOfThisProgram().defaultScenario
                                         : std::filesystem::path(options.scenario);
  simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(file);
  // Zero is a valid duration, jitter, seed and calendar time, so those tests include it; a jitter
  // of 0 on the command line switches off the scenario's. A frame rate has to be above zero.
  if (options.durationSeconds >= 0.0) scenario.durationSeconds = options.durationSeconds;
  if (options.frameRate > 0.0) scenario.frameRate = options.frameRate;
  if (options.frameJitter >= 0.0) scenario.frameJitter = options.frameJitter;
  if (options.jitterSeed >= 0) scenario.jitterSeed = static_cast<std::uint32_t>(options.jitterSeed);
  if (options.calendarSeconds >= 0) scenario.calendarSeconds = options.calendarSeconds;

  simhost::flight::FlightSettings settings;
  settings.pluginFolder = CheckedPluginFolder(options.plugins);
  // Looks for every library before the output folder is touched, so a misspelt name costs nothing
  // of an earlier flight. Which error is thrown depends on who chose the folder: the option is
  // blamed if it was given, otherwise the scenario. Positions are shown counting from 1.
  for (std::size_t i = 0; i < scenario.plugins.size(); ++i) {
    const std::string library = scenario.plugins[i] + host::platform::kLibrarySuffix;
    std::error_code error;
    if (std::filesystem::exists(settings.pluginFolder / library, error)) continue;
    const std::string named = "plugins[" + std::to_string(i + 1) + "] of " + file.string();
    if (!options.plugins.empty()) {
      throw UsageError{"--plugins " + settings.pluginFolder.string() + ": holds no " + library + ", which " + named +
                       " names"};
    }
    throw simhost::scenario::ScenarioError(file.string() + ": plugins[" + std::to_string(i + 1) + "]: no plug-in \"" +
                                           scenario.plugins[i] + "\" is built beside simhost");
  }
  settings.log = options.quiet ? nullptr : stdout;
  settings.meter = options.meter;
  settings.traceEvery = options.traceEvery;
  // Passed as a pointer, so a signal that arrives during the flight can be seen there.
  settings.stop = &gStopSignal;

  // Nothing is written before the folder is known to be safe to write in.
  const simhost::output::OutputFolder out(options.output, scenario.hostFolder,
                                          {simhost::flight::kHostFolderName, kTrace, kMap, kChart, kSummary});
  // Declared outside the branch because the settings point at the file inside it, which therefore
  // has to live until the flight is over.
  std::optional<simhost::output::OutputFile> trace;
  if (options.noTrace) {
    out.RemoveFile(kTrace);  // an earlier flight's, which would not match this one
  } else {
    settings.trace = &trace.emplace(out / kTrace);
  }
  // Uses the same name that was listed for the OutputFolder above.
  settings.hostFolder = out.FreshFolder(simhost::flight::kHostFolderName);

  if (!options.quiet) {
    std::printf("flying \"%s\" for %.0f s at %.0f frames per second\n%8s  %s\n",
                simhost::report::ConsoleText(scenario.name).c_str(), scenario.durationSeconds, scenario.frameRate,
                "time s", "what happened");
  }
  // Installed only now: during the preparations Ctrl-C still ends simhost at once, as there is no
  // flight to save yet.
  StopOnSignals();
  const simhost::flight::FlightResult result = simhost::flight::Fly(scenario, settings);

  // Reached only when the flight returns normally, an interrupted one included; an exception from
  // it skips the commit.
  if (trace) trace->Commit();
  simhost::output::WriteOutputFile(out / kMap,
                                   [&](std::ostream& s) { simhost::record::WriteFlightMap(result.record, s); });
  simhost::output::WriteOutputFile(out / kChart,
                                   [&](std::ostream& s) { simhost::record::WriteFlightChart(result.record, s); });
  const std::string summary = SummaryText(result);
  simhost::output::WriteOutputFile(out / kSummary, [&](std::ostream& s) { s << summary; });
  // Goes through "%s" rather than serving as the format, so a percent sign in a scenario's text
  // prints as itself.
  std::printf("\n%s", summary.c_str());
  std::printf("%s in %s\n", options.noTrace ? "map and chart" : "trace, map and chart", out.Path().string().c_str());
  if (options.meter) {
    std::printf("\n");
    simhost::report::WriteTimeReport(result.meter, stdout);
  }
  // Sent to the error stream, so breaches stay visible when the normal output is redirected, and
  // with --quiet too.
  for (const std::string& breach : result.breaches) std::fprintf(stderr, "breach: %s\n", breach.c_str());
  // Tested before completeness, so an interrupted flight never reports 0 or 1. Ctrl-C, signal 2,
  // gives 130 and SIGTERM, signal 15, gives 143.
  if (result.interrupted) return 128 + gStopSignal;  // as the shell reports a process the signal ended
  return result.Complete() ? 0 : kIncomplete;
}

}  // namespace

// Declares both commands with their options bound to local variables, parses, and then runs the
// command that was named. Parsing has a try block of its own because the parser's exceptions also
// carry requests for help, which are no failure.
int main(int argc, char** argv) {
  CLI::App app{"The reference host: flies gliding scenarios with the add-on's plug-ins loaded."};
  // Exactly one command has to be named, which is why anything other than `validate` can be taken
  // as `run` further down.
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print this help with every subcommand's options and exit");
  RunOptions options;
  CLI::App* run = app.add_subcommand("run", "Fly a scenario; write trace.csv, map.svg, chart.svg and summary.txt");
  run->add_option("scenario", options.scenario, "Scenario file (default: the shipped gliding session)");
  run->add_option("-o,--output", options.output, "Output folder")->capture_default_str();
  // The unit is applied before the range is checked: 30min becomes 1800, and a bare number counts
  // as seconds.
  run->add_option("-d,--duration", options.durationSeconds, "Simulated time: 1800, 90s, 30min or 1h")
      ->transform(CLI::AsNumberWithUnit(std::map<std::string, double>{{"s", 1.0}, {"min", 60.0}, {"h", 3600.0}}))
      ->check(CLI::Range(0.0, 6e7));
  run->add_option("-r,--frame-rate", options.frameRate, "Frames per second")->check(CLI::Range(1.0, 1000.0));
  run->add_option("-j,--jitter", options.frameJitter, "Each frame lasts 1/rate x (1 +- up to this)")
      ->check(CLI::Range(0.0, 0.9));
  // The upper end is the largest 32-bit value, so the cast in Run loses nothing.
  run->add_option("--jitter-seed", options.jitterSeed, "Seed of the frame-time jitter")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{0xffffffff}));
  run->add_option("-c,--calendar-time", options.calendarSeconds,
                  "Calendar time at the start, in seconds since 1970, so the plug-ins' random draws replay exactly")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{std::numeric_limits<std::int32_t>::max()}));
  run->add_option("--plugins", options.plugins, "Folder holding the plug-in libraries");
  run->add_option("--trace-every", options.traceEvery, "Write a trace row for the first frame and every N-th after it")
      ->check(CLI::Range(1L, 1000000000L));
  CLI::Option* noTrace =
      run->add_flag("--no-trace", options.noTrace, "Write no trace, only the pictures and the summary");
  // Giving both is refused by the parser, since a row interval means nothing without a trace.
  run->get_option("--trace-every")->excludes(noTrace);
  run->add_flag("-q,--quiet", options.quiet, "Print only the summary");
  run->add_flag("--meter", options.meter,
                "At the end, each plug-in's time per frame: minimum, mean and maximum, and against a 60 Hz frame");

  namespace validate = simhost::validate;
  validate::ValidateOptions checks;
  // Wider than the seed it holds, so that -1 can mean "not given" while every 32-bit seed, 0
  // included, stays usable.
  std::int64_t seed = -1;
  std::string pluginFolder, hostFolder, world;
  bool verbose = false;
  CLI::App* check = app.add_subcommand(
      "validate", "Put plug-in libraries through the host's contract, each test in a process of its own");
  check->add_option("plugins", checks.plugins, "Plug-in libraries: paths, or names of the built ones (towlane)")
      ->required();
  check->add_option("-s,--seed", seed, "Seed of the tests' random choices; a failure prints the one that replays it")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{0xffffffff}));
  // The option fills a list and would otherwise swallow the words after it, plug-in paths among
  // them. Limited to one value each time, it is repeated to name more tests, and a name outside
  // the known ones is refused.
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
  check
      ->add_option("--callback-budget", checks.callbackBudgetMilliseconds,
                   "Milliseconds one callback may take before it fails its test; 0 for no budget")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 60000.0));
  check->add_option("--storm-input", checks.stormInput,
                    "File whose bytes the storm draws its events from, in place of the seed's (a kept storm input)");
  check->add_flag("--road", checks.road, "The storm makes the events of one default flight (with --test together)");
  check->add_option("--write-road", checks.writeRoad,
                    "Write the storm input of --road to this file and run no test (to grow the kept storm inputs)");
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
    // The parser prints the help or the error itself and returns 0 for help. Its various other
    // codes are folded into the one documented status.
    return app.exit(e) == 0 ? 0 : kBadInput;
  }
  try {
    if (check->parsed()) {
      const simhost::layout::ShippedFiles shipped = simhost::layout::ShippedFilesOfThisProgram();
      // Rewritten in place, so the validator receives paths and no bare names.
      for (std::string& p : checks.plugins) p = PluginLibrary(p, PluginFolder(pluginFolder));
      checks.seedGiven = seed >= 0;
      if (checks.seedGiven) checks.seed = static_cast<std::uint32_t>(seed);
      checks.hostFolderGiven = !hostFolder.empty();
      // Made absolute against the current directory, so the path still means the same to a process
      // working in another one.
      checks.hostFolder = hostFolder.empty() ? shipped.hostFolder : std::filesystem::absolute(hostFolder);
      checks.worldGiven = !world.empty();
      checks.worldScenario = world.empty() ? shipped.defaultScenario : std::filesystem::absolute(world);
      // Here -1 stands for no limit on the breaches shown.
      checks.shownBreaches = verbose ? -1 : 5;
      checks.program = argv[0];
      // The validator's status is passed on unchanged; the handlers below matter only when it
      // throws.
      return validate::Validate(checks, stdout);
    }
    return Run(options);
  } catch (const simhost::scenario::ScenarioError& e) {
    // Handlers are tried in order, so the specific types have to stay ahead of std::exception,
    // which would otherwise catch filesystem errors first. Each one prints its message and falls
    // through to the shared return.
    std::fprintf(stderr, "simhost: bad scenario: %s\n", simhost::report::ConsoleText(e.what()).c_str());
  } catch (const simhost::output::OutputError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const simhost::flight::PluginError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const UsageError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.text.c_str());
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const std::exception& e) {
    // The host's own failure, never the plug-ins': say what it was and stop.
    std::fprintf(stderr, "simhost: stopped: %s\n", e.what());
  }
  return kBadInput;
}
