#include "tools/simhost/validate/validator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>

#include "host/call_budget.h"
#include "host/loader.h"
#include "host/platform/scratch_folder.h"
#include "tools/simhost/flight/host_folder.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/validate/child_process.h"
#include "tools/simhost/validate/plugin_tests.h"
#include "tools/simhost/validate/storm.h"

namespace simhost::validate {

// In memory where the system allows: the plug-ins' file work at set-up is
// then timed against memory, not a disk that other jobs contend for.
Scratch::Scratch()
    : path_(host::platform::MakeScratchFolder("simhost-validate-", host::platform::MemoryTemporaryFolder())) {}

Scratch::~Scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::vector<std::string>& TestNames() {
  static const std::vector<std::string> kNames = {"load-cycles", "init",           "instance-orders",
                                                  "event-storm", "damaged-folder", kTogether};
  return kNames;
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kHostFailure = "the host failed, not the plug-in: ";

// Each test's own seed, from the run's seed and the library's file name and
// the test's name: the same whichever other plug-ins or tests run beside it.
std::uint32_t TestSeed(std::uint32_t seed, const std::string& plugin, const std::string& test) {
  std::uint64_t h = 1469598103934665603ULL ^ seed;
  for (const char ch : fs::path(plugin).filename().string() + "/" + test) {
    h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
  }
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string SignalName(int signal) {
#ifdef _WIN32
  return "signal " + std::to_string(signal);
#else
  return strsignal(signal);
#endif
}

std::string Quoted(const std::string& text) {
  if (text.find_first_of(" \t'\"\\$`") == std::string::npos && !text.empty()) return text;
  std::string quoted = "'";
  for (const char ch : text) {
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  return quoted + "'";
}

std::string ReplayCommand(const ValidateOptions& o, const std::vector<std::string>& tests,
                          const std::vector<std::string>& plugins) {
  std::string command = Quoted(o.program) + " validate --seed " + std::to_string(o.seed);
  for (const std::string& test : tests) command += " --test " + test;
  command += " --frames " + std::to_string(o.frames) + " --cycles " + std::to_string(o.cycles);
  if (o.callbackBudgetMilliseconds != kDefaultCallbackBudgetMilliseconds) {
    char budget[48];
    std::snprintf(budget, sizeof budget, " --callback-budget %g", o.callbackBudgetMilliseconds);
    command += budget;
  }
  if (!o.stormInput.empty()) command += " --storm-input " + Quoted(o.stormInput);
  if (o.road) command += " --road";
  if (o.hostFolderGiven) command += " --host-folder " + Quoted(o.hostFolder.string());
  if (o.worldGiven) command += " --world " + Quoted(o.worldScenario.string());
  for (const std::string& p : plugins) command += " " + Quoted(p);
  return command;
}

// One flight of a test in a child process, in a fresh copy of the host
// folder: its findings, or what ended it.
struct Flight {
  std::string verdict;  // a crash or a hang, where it happened; empty when it finished
  std::vector<std::string> lines;
  double seconds = 0.0;
};

Flight Fly(const std::string& test, TestSetup setup, double timeLimitSeconds) {
  Scratch scratch;
  setup.hostFolder = scratch.Path() / "host-folder";
  flight::PrepareHostFolder(*setup.world, setup.hostFolder);
  // Shared with the child, so a crash or a hang can say where it happened.
  const SharedProgress shared;
  Progress* progress = shared.get();
  Outcome o = InChild(timeLimitSeconds, [&](std::vector<std::string>& lines) {
    ReportProgressIn(progress);
    Findings findings;
    try {
      if (!RunTest(test, setup, findings)) findings.Add("no such test");
    } catch (const std::exception& e) {
      // No plug-in throws: the host's own failure, which says nothing
      // of the plug-in it was serving.
      progress->doing[sizeof progress->doing - 1] = '\0';
      lines = {kHostFailure + std::string(e.what()) + ", in frame " + std::to_string(progress->frame) + " during " +
               progress->doing};
      return;
    }
    lines = std::move(findings.first);
    if (findings.total > static_cast<long>(lines.size())) {
      lines.push_back("... " + std::to_string(findings.total - static_cast<long>(lines.size())) + " more");
    }
  });

  Flight f;
  f.lines = std::move(o.lines);
  f.seconds = o.seconds;
  if (o.timedOut) {
    char text[96];
    std::snprintf(text, sizeof text, "still running at the time limit of %g s: killed (a hang?)", timeLimitSeconds);
    f.verdict = text;
  } else if (o.signal != 0) {
    f.verdict = "crashed with signal " + std::to_string(o.signal) + " (" + SignalName(o.signal) + ")";
  } else if (!o.finished) {
    f.verdict = "ended without finishing (exit status " + std::to_string(o.exitStatus) + ")";
  }
  if (!f.verdict.empty() && progress->doing[0] != '\0') {
    progress->doing[sizeof progress->doing - 1] = '\0';
    f.verdict += ", in frame " + std::to_string(progress->frame) + " during " + progress->doing;
  }
  return f;
}

// The places of a flight's findings when every one is a callback over the
// time budget (other lines only say what the test was doing); else none.
std::vector<std::string> OverBudgetOnly(const Flight& f) {
  std::vector<std::string> places;
  if (!f.verdict.empty()) return places;
  for (const std::string& line : f.lines) {
    const std::string_view place = host::ReadOverBudget(line).place;
    if (place.empty() && line.rfind('(', 0) != 0) return {};
    if (!place.empty()) places.emplace_back(place);
  }
  return places;
}

// A callback over the budget counts only when the same callback in the same
// frame goes over again in two more flights of the test: the flights are the
// same call for call, a slow plug-in is slow in each, and a stall of a
// loaded machine does not strike the same call three times. A flight that is
// clean, or fails otherwise, is the test's outcome; five flights that go
// over at different calls are the machine's, and pass.
void ConfirmOverBudget(Flight& f, const std::function<Flight()>& flyAgain) {
  constexpr std::size_t kRepeats = 3;
  constexpr int kMostFlights = 5;
  struct Seen {
    std::string place;
    std::vector<std::string> milliseconds;
  };
  std::vector<Seen> seen;
  for (int flights = 1; !OverBudgetOnly(f).empty(); ++flights) {
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
      const host::OverBudgetLine over = host::ReadOverBudget(f.lines[i]);
      const std::string_view place = over.place;
      if (place.empty()) continue;
      auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.place == place; });
      if (it == seen.end()) it = seen.insert(seen.end(), {std::string(place), {}});
      it->milliseconds.emplace_back(over.milliseconds);
      if (it->milliseconds.size() < kRepeats) continue;
      std::string times;
      for (const std::string& t : it->milliseconds) times += (times.empty() ? "" : ", ") + t;
      const std::string said =
          "(over the budget here in each of " + std::to_string(kRepeats) + " flights of the test: " + times + " ms)";
      f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, said);
      return;
    }
    if (flights == kMostFlights) {
      f.lines.clear();
      return;
    }
    f = flyAgain();
  }
}

}  // namespace

int Validate(const ValidateOptions& given, std::FILE* out) {
  ValidateOptions options = given;
  if (!options.seedGiven) options.seed = std::random_device{}();
  if (!options.writeRoad.empty()) {
    std::ofstream road(options.writeRoad, std::ios::binary);
    road << DefaultFlightRoad();
    road.close();
    if (road) return kAllPassed;
    std::fprintf(stderr, "simhost validate: cannot write the road to %s\n", options.writeRoad.c_str());
    return kCannotValidate;
  }

  scenario::Scenario world;
  try {
    world = scenario::ReadScenario(options.worldScenario);
  } catch (const scenario::ScenarioError& e) {
    std::fprintf(stderr, "simhost validate: bad world: %s\n", e.what());
    return kCannotValidate;
  }
  world.hostFolder = options.hostFolder;
  if (!fs::is_directory(options.hostFolder)) {
    std::fprintf(stderr, "simhost validate: no host folder %s\n", options.hostFolder.string().c_str());
    return kCannotValidate;
  }

  // Every library must open before any test runs; each is opened in a child,
  // so the tests' own loads start from a library never loaded before.
  bool unopenable = false;
  for (const std::string& plugin : options.plugins) {
    const Outcome o = InChild(options.timeLimitSeconds, [&](std::vector<std::string>& lines) {
      std::string error;
      std::unique_ptr<host::Plugin> opened = host::OpenPlugin(plugin, &error);
      if (!opened) {
        lines.push_back(error);
        return;
      }
      host::ClosePlugin(*opened);
    });
    if (!o.finished || !o.lines.empty()) {
      std::fprintf(stderr, "simhost validate: %s\n",
                   o.lines.empty() ? ("cannot open plug-in " + plugin + ": it crashed or hung when opened").c_str()
                                   : o.lines.front().c_str());
      unopenable = true;
    }
  }
  if (unopenable) return kCannotValidate;

  std::optional<std::string> stormInput;
  if (options.road) stormInput = DefaultFlightRoad();
  if (!options.stormInput.empty()) {
    std::ifstream in(options.stormInput, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "simhost validate: cannot read the storm input %s\n", options.stormInput.c_str());
      return kCannotValidate;
    }
    stormInput = bytes.str();
  }

  const std::vector<std::string>& tests = options.tests.empty() ? TestNames() : options.tests;
  if (!options.quiet) {
    std::fprintf(out, "validating %zu plug-in(s), %zu test(s) each, seed %u\n", options.plugins.size(), tests.size(),
                 options.seed);
  }
  // Each plug-in through every test but `together`, then all of them
  // through `together` in one host, as simhost loads them.
  struct Run {
    std::vector<std::string> plugins;
    std::string test;
  };
  std::vector<Run> runs;
  for (const std::string& plugin : options.plugins) {
    for (const std::string& test : tests) {
      if (test != kTogether) runs.push_back({{plugin}, test});
    }
  }
  if (std::find(tests.begin(), tests.end(), kTogether) != tests.end()) runs.push_back({options.plugins, kTogether});

  int passed = 0, failed = 0, hostFailed = 0;
  for (const Run& run : runs) {
    const std::string& test = run.test;
    std::string shownName = fs::path(run.plugins.front()).filename().string();
    if (run.plugins.size() > 1) shownName = "(" + std::to_string(run.plugins.size()) + " plug-ins)";
    TestSetup setup;
    for (const std::string& plugin : run.plugins) setup.pluginPaths.push_back(fs::absolute(plugin).string());
    setup.world = &world;
    setup.seed = TestSeed(options.seed, run.plugins.size() > 1 ? std::string() : run.plugins.front(), test);
    setup.frames = options.frames;
    setup.cycles = options.cycles;
    setup.stormInput = stormInput;
    setup.callbackBudgetSeconds = options.callbackBudgetMilliseconds / 1000.0;

    Flight f = Fly(test, setup, options.timeLimitSeconds);
    ConfirmOverBudget(f, [&] { return Fly(test, setup, options.timeLimitSeconds); });
    const bool ok = f.verdict.empty() && f.lines.empty();
    const bool hosts = f.verdict.empty() && f.lines.size() == 1 && f.lines.front().rfind(kHostFailure, 0) == 0;
    ok ? ++passed : hosts ? ++hostFailed : ++failed;
    if (ok && options.quiet) continue;
    std::fprintf(out, "%s  %-16s %-16s %7.2f s  seed %u\n",
                 ok      ? "PASS"
                 : hosts ? "HOST"
                         : "FAIL",
                 shownName.c_str(), test.c_str(), f.seconds, setup.seed);
    if (ok) continue;
    if (!f.verdict.empty()) std::fprintf(out, "      %s\n", f.verdict.c_str());
    const std::size_t shown =
        options.shownBreaches < 0
            ? f.lines.size()
            : std::min<std::size_t>(f.lines.size(), static_cast<std::size_t>(options.shownBreaches));
    for (std::size_t i = 0; i < shown; ++i) std::fprintf(out, "      %s\n", f.lines[i].c_str());
    if (shown < f.lines.size())
      std::fprintf(out, "      (%zu more lines; --verbose shows all)\n", f.lines.size() - shown);
    std::fprintf(out, "      replay: %s\n", ReplayCommand(options, {test}, run.plugins).c_str());
  }
  std::fprintf(out, "%d test(s): %d passed, %d failed", passed + failed + hostFailed, passed, failed);
  if (hostFailed != 0) std::fprintf(out, ", %d failed in the host", hostFailed);
  std::fprintf(out, "; seed %u (replay: %s)\n", options.seed,
               ReplayCommand(options, options.tests, options.plugins).c_str());
  return failed != 0 ? kSomeFailed : hostFailed != 0 ? kHostFailed : kAllPassed;
}

}  // namespace simhost::validate
