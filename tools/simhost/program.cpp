#include "tools/simhost/program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "host/files/input_file.h"
#include "host/host.h"
#include "host/platform/library.h"
#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/command/command_line.h"
#include "tools/simhost/flight/flight.h"
#include "tools/simhost/igc/igc_file.h"
#include "tools/simhost/igc/logged_flight.h"
#include "tools/simhost/layout/shipped_files.h"
#include "tools/simhost/output/file_kind.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/output/output_folder.h"
#include "tools/simhost/pictures/flight_chart.h"
#include "tools/simhost/pictures/flight_map.h"
#include "tools/simhost/replay/replay_page.h"
#include "tools/simhost/report/console_text.h"
#include "tools/simhost/report/summary.h"
#include "tools/simhost/report/summary_json.h"
#include "tools/simhost/report/time_report.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/settings/setting.h"
#include "tools/simhost/sweep/sweep.h"
#include "tools/simhost/sweep/sweep_plan.h"
#include "tools/simhost/validate/validator.h"

namespace {

// Exit code of a run that flew to its end and wrote its files but whose result is not complete.
constexpr int kIncomplete = 1;
// Exit code for command line errors and for the exceptions caught in Program and Main, lack of
// memory included.
constexpr int kBadInput = 2;

// An empty name stands for the plug-ins folder that comes with this program. Nothing here checks
// that the folder exists; for a run, CheckedPluginFolder does.
std::filesystem::path PluginFolder(const std::string& given) {
  return given.empty() ? simhost::layout::ShippedFilesOfThisProgram().plugins : std::filesystem::path(given);
}

// A bare name ("towlane") is a plug-in built beside simhost; anything else is a path.
std::string PluginLibrary(const std::string& given, const std::filesystem::path& folder) {
  // "build/towlane" has a separator and is returned unchanged, as is a name that already ends in
  // the platform's library suffix. "towlane" gets both the folder and the suffix.
  if (given.find_first_of("/\\") != std::string::npos || given.ends_with(host::platform::kLibrarySuffix)) return given;
  return (folder / (given + host::platform::kLibrarySuffix)).string();
}

using simhost::command::RunOptions;

// What a run writes into its output folder.
constexpr const char* kTrace = "trace.csv";
constexpr const char* kIgc = "flight.igc";
constexpr const char* kMap = "map.svg";
constexpr const char* kChart = "chart.svg";
constexpr const char* kSummary = "summary.txt";
constexpr const char* kSummaryJson = "summary.json";
constexpr const char* kReplay = "replay.html";
// What every replay page holds, and so tells one simhost wrote.
constexpr const char* kReplayDataElement = "<script id=\"flight-data\" type=\"application/json\">";

// The first Ctrl-C (or a SIGTERM, a SIGHUP from a closed terminal, a SIGQUIT)
// ends the flight after its current frame, so that what was flown is still
// written; a second one ends simhost at once, its partial files removed
// first. A SIGPIPE (standard output read by `head`, say) only ever stops the
// flight: every later write to the pipe fails and says so, no more.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int signal) {
#ifndef _WIN32
  if (gStopSignal != 0 && signal != SIGPIPE) {
    simhost::output::RemovePartialFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
#endif
  if (gStopSignal == 0) gStopSignal = signal;
}

void StopOnSignals() {
#ifdef _WIN32
  // The platform's signal() restores the default handler on delivery.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#else
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaction(signal, &action, nullptr);
#endif
}

// A plug-in that calls exit() ends the process from inside a callback,
// past simhost's own end: that is told, as the failure it is, and what the
// flight had open is removed. Set from the flight's start to simhost's end.
volatile bool gFlying = false;

extern "C" void OnExitDuringFlight() {
  if (!gFlying) return;
  simhost::output::RemovePartialFiles();
  const host::Plugin* plugin = host::Host::HasCurrent() ? host::Host::Current().Caller() : nullptr;
  std::fflush(stdout);
  if (plugin != nullptr) {
    std::fprintf(stderr, "simhost: %s called exit in %s; the flight ended there, without its outputs\n",
                 simhost::report::ConsoleText(plugin->Name()).c_str(), host::Host::Current().CallerEntry());
  } else {
    std::fputs("simhost: exit was called during the flight; it ended there, without its outputs\n", stderr);
  }
  std::_Exit(2);
}

// Marks the flight's span for the exit handler above.
class FlightSpan {
 public:
  FlightSpan() {
    static const bool registered = std::atexit(OnExitDuringFlight) == 0;
    gFlying = registered;
  }
  ~FlightSpan() { gFlying = false; }
  FlightSpan(const FlightSpan&) = delete;
  FlightSpan& operator=(const FlightSpan&) = delete;
};

// Said without allocating: there may be no memory left to say more with.
void SayOutOfMemory() { std::fputs("simhost: out of memory\n", stderr); }

// A mistake on the command line that the parser cannot see.
struct UsageError {
  // The message without the "simhost: " in front, which Program adds.
  std::string text;
};

std::filesystem::path CheckedPluginFolder(const std::string& given) {
  const std::filesystem::path folder = PluginFolder(given);
  std::error_code error;
  // The overload with an error code does not throw, so a missing folder reaches the tests below as
  // a file type and gets a message that names the option.
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found)
    throw UsageError{"--plugins " + folder.string() + ": does not exist"};
  if (status.type() != std::filesystem::file_type::directory)
    throw UsageError{"--plugins " + folder.string() + ": is not a folder"};
  return folder;
}

// The summary as one text, so it goes to the terminal and to its file alike.
std::string SummaryText(const simhost::flight::FlightResult& result,
                        const simhost::analysis::FlightAnalysis& analysis) {
#ifdef _WIN32
  // WriteSummary needs a FILE, so its text goes through a scratch file, which the C library
  // deletes when it is closed.
  std::FILE* out = std::tmpfile();
  if (out == nullptr) throw std::runtime_error(std::string("cannot make a scratch file: ") + std::strerror(errno));
  simhost::report::WriteSummary(result, analysis, out);
  std::string summary;
  // Returns to the start, and is also the repositioning that C requires between writing a stream
  // and reading it.
  std::rewind(out);
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, out)) > 0;) summary.append(chunk, got);
  std::fclose(out);
  return summary;
#else
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  if (out == nullptr) throw std::bad_alloc();
  simhost::report::WriteSummary(result, analysis, out);
  // The text and size are only dependable after a flush or a close, so the stream is closed before
  // they are copied.
  std::fclose(out);
  std::string summary(text, size);
  // The buffer behind open_memstream belongs to the caller, who frees it once the copy is made.
  std::free(text);
  return summary;
#endif
}

int Run(const RunOptions& options) {
  const std::filesystem::path file = options.scenario.empty()
                                         ? simhost::layout::ShippedFilesOfThisProgram().defaultScenario
                                         : std::filesystem::path(options.scenario);
  std::vector<simhost::scenario::Setting> given;
  for (const std::string& text : options.settings) given.push_back(simhost::settings::ParseSetting(text));
  simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(file);
  // The options that name one thing win over a setting of it.
  simhost::settings::ApplySettings(given, scenario);
  if (options.durationSeconds >= 0.0) scenario.durationSeconds = options.durationSeconds;
  if (options.frameRate > 0.0) scenario.frameRate = options.frameRate;
  if (options.frameJitter >= 0.0) scenario.frameJitter = options.frameJitter;
  if (options.jitterSeed >= 0) scenario.jitterSeed = static_cast<std::uint32_t>(options.jitterSeed);
  if (options.calendarSeconds >= 0) scenario.calendarSeconds = options.calendarSeconds;

  simhost::flight::FlightSettings settings;
  settings.pluginFolder = CheckedPluginFolder(options.plugins);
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
  const bool jsonOut = options.summaryJson == "-";
  settings.log = options.quiet || jsonOut ? nullptr : stdout;
  settings.meter = options.meter;
  settings.traceEvery = options.traceEvery;
  settings.stop = &gStopSignal;
  settings.warnings = stderr;  // so neither --quiet nor a JSON summary hides them

  // Nothing is written before the folder is known to be safe to write in;
  // from then on a signal ends the run cleanly.
  StopOnSignals();
  const simhost::output::OutputFolder out(
      options.output, scenario.hostFolder,
      {simhost::flight::kHostFolderName, kTrace, kIgc, kMap, kChart, kSummary, kSummaryJson, kReplay},
      settings.pluginFolder);
  const FlightSpan span;
  std::optional<simhost::output::OutputFile> trace;
  if (!options.noTrace) settings.trace = &trace.emplace(out / kTrace);
  simhost::output::OutputFile igc(out / kIgc);
  settings.igc = &igc;
  settings.hostFolder = out.FreshFolder(simhost::flight::kHostFolderName);

  // Once the timeline is known to name what the add-on offers.
  settings.started = [&] {
    if (options.quiet || jsonOut) return;
    std::printf("flying \"%s\" for %.0f s at %.0f frames per second\n%8s  %s\n",
                simhost::report::ConsoleText(scenario.name).c_str(), scenario.durationSeconds, scenario.frameRate,
                "time s", "what happened");
  };
  const simhost::flight::FlightResult result = simhost::flight::Fly(scenario, settings);

  if (trace) trace->Commit();
  igc.Commit();
  const simhost::analysis::FlightAnalysis analysis = simhost::analysis::AnalyseFlight(result.record);
  simhost::output::WriteOutputFile(
      out / kMap, [&](std::ostream& s) { simhost::pictures::WriteFlightMap(result.record, analysis, s); });
  simhost::output::WriteOutputFile(
      out / kChart, [&](std::ostream& s) { simhost::pictures::WriteFlightChart(result.record, analysis, s); });
  simhost::output::WriteOutputFile(out / kReplay, [&](std::ostream& s) {
    simhost::replay::WriteReplayPage(result.record, analysis, result.record.track, "simhost run", s);
  });
  const std::string summary = SummaryText(result, analysis);
  simhost::output::WriteOutputFile(out / kSummary, [&](std::ostream& s) { s << summary; });
  simhost::output::WriteOutputFile(out / kSummaryJson,
                                   [&](std::ostream& s) { simhost::report::WriteSummaryJson(result, analysis, s); });
  if (jsonOut) {
    simhost::report::WriteSummaryJson(result, analysis, std::cout);
    std::cout.flush();
    if (!std::cout) throw simhost::output::OutputError("standard output: the summary could not be written");
  } else {
    std::printf("\n%s", summary.c_str());
    std::printf("%s%s%s, %s, %s, %s, %s and %s in %s\n", options.noTrace ? "" : kTrace, options.noTrace ? "" : ", ",
                kIgc, kMap, kChart, kSummary, kSummaryJson, kReplay, out.Path().string().c_str());
  }
  if (options.meter) {
    std::printf("\n");
    simhost::report::WriteTimeReport(result.meter, stdout);
  }
  for (const std::string& breach : result.breaches) std::fprintf(stderr, "breach: %s\n", breach.c_str());
  if (result.interrupted) return 128 + gStopSignal;  // as the shell reports a process the signal ended
  return result.Complete() ? 0 : kIncomplete;
}

// What the replay page may be written over: nothing, or a page simhost
// wrote (its flight data element is there). A link, a folder, a FIFO, a
// device, the log itself or anyone else's file is refused before the log is
// read.
void CheckReplayTarget(const std::filesystem::path& page, const std::filesystem::path& log) {
  namespace fs = std::filesystem;
  const std::string named = "-o " + page.string() + ": ";
  std::error_code error;
  const fs::file_status status = fs::symlink_status(page, error);
  if (status.type() == fs::file_type::not_found) return;
  if (error) throw UsageError{named + error.message()};
  if (fs::equivalent(page, log, error)) throw UsageError{named + "is the log the page is made from"};
  const char* what = simhost::output::NotAPlainFile(status);
  if (what != nullptr) throw UsageError{named + what + "; simhost writes a replay page only over one it wrote"};
  const host::files::InputFile read = host::files::ReadInputFile(page);
  if (!read.text || read.text->find(kReplayDataElement) == std::string::npos) {
    throw UsageError{named + "is not a replay page simhost wrote; move it away or choose another name"};
  }
}

// `simhost replay`: the page of any recorder's log, as a run writes its own.
int Replay(const simhost::command::ReplayOptions& options) {
  const std::filesystem::path log(options.log);
  const std::filesystem::path page(options.output);
  CheckReplayTarget(page, log);
  simhost::igc::LoggedFlight flight = simhost::igc::FlightOfLog(simhost::igc::ReadIgcFile(log));
  const simhost::analysis::FlightAnalysis analysis = simhost::igc::AnalyseLoggedFlight(flight);
  const simhost::record::FlightRecord& record = flight.record;
  simhost::output::WriteOutputFile(page, [&](std::ostream& s) {
    simhost::replay::WriteReplayPage(record, analysis, record.samples, log.filename().string(), s);
  });
  std::printf("%s: %ld fixes over %.0f s, %ld climbs%s; the replay is %s\n",
              simhost::report::ConsoleText(log.string()).c_str(), static_cast<long>(record.samples.size()),
              record.flownSeconds, static_cast<long>(analysis.climbs.size()), record.task ? ", a task" : "",
              simhost::report::ConsoleText(page.string()).c_str());
  return 0;
}

int Program(int argc, char** argv) {
  simhost::command::CommandLine line;
  CLI::App& app = line.app;
  const RunOptions& options = line.run;
  namespace validate = simhost::validate;
  simhost::command::ValidateArguments& given = line.validate;
  validate::ValidateOptions& checks = given.checks;
  try {
    line.Parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kBadInput;
  }
  try {
    if (line.validateCommand->parsed()) {
      const simhost::layout::ShippedFiles shipped = simhost::layout::ShippedFilesOfThisProgram();
      for (std::string& p : checks.plugins) p = PluginLibrary(p, PluginFolder(given.pluginFolder));
      checks.seedGiven = given.seed >= 0;
      if (checks.seedGiven) checks.seed = static_cast<std::uint32_t>(given.seed);
      checks.hostFolderGiven = !given.hostFolder.empty();
      checks.hostFolder = given.hostFolder.empty() ? shipped.hostFolder : std::filesystem::absolute(given.hostFolder);
      checks.worldGiven = !given.world.empty();
      checks.worldScenario = given.world.empty() ? shipped.defaultScenario : std::filesystem::absolute(given.world);
      checks.shownBreaches = given.verbose ? -1 : 5;
      checks.program = argv[0];
      return validate::Validate(checks, stdout);
    }
    if (line.sweepCommand->parsed()) return simhost::sweep::Sweep(line.sweep, argv[0]);
    if (line.replayCommand->parsed()) return Replay(line.replay);
    return Run(options);
  } catch (const simhost::scenario::ScenarioError& e) {
    std::fprintf(stderr, "simhost: bad scenario: %s\n", simhost::report::ConsoleText(e.what()).c_str());
  } catch (const simhost::output::OutputError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const simhost::flight::PluginError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const simhost::igc::IgcError& e) {
    std::fprintf(stderr, "simhost: %s\n", simhost::report::ConsoleText(e.what()).c_str());
  } catch (const simhost::sweep::SweepError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const UsageError& e) {
    std::fprintf(stderr, "simhost: %s\n", e.text.c_str());
  } catch (const simhost::settings::SettingError& e) {
    std::fprintf(stderr, "simhost: %s\n", simhost::report::ConsoleText(e.what()).c_str());
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "simhost: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    SayOutOfMemory();
  } catch (const std::exception& e) {
    // The host's own failure, never the plug-ins': say what it was and stop.
    std::fprintf(stderr, "simhost: stopped: %s\n", e.what());
  }
  return kBadInput;
}

}  // namespace

namespace simhost {

int Main(int argc, char** argv) {
  // Building the command line's parser and reporting a failure allocate too.
  try {
    return Program(argc, argv);
  } catch (const std::bad_alloc&) {
    // An exception thrown inside one of Program's handlers is not caught by the handlers beside
    // it, so a report that runs out of memory arrives here.
    SayOutOfMemory();
  }
  return kBadInput;
}

}  // namespace simhost
