#include "tools/simhost/validate/validator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "host/loader.h"
#include "host/platform/scratch_folder.h"
#include "tools/simhost/flight/host_folder.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/validate/child_process.h"
#include "tools/simhost/validate/plugin_tests.h"
#include "tools/simhost/validate/storm.h"

namespace simhost::validate {

Scratch::Scratch() : path_(host::platform::MakeScratchFolder("simhost-validate-")) {}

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

}  // namespace

int Validate(const ValidateOptions& given, std::FILE* out) {
  ValidateOptions options = given;
  if (!options.seedGiven) options.seed = std::random_device{}();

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
    {
      Scratch scratch;
      const fs::path folder = scratch.Path() / "host-folder";
      flight::PrepareHostFolder(world, folder);
      TestSetup setup;
      for (const std::string& plugin : run.plugins) setup.pluginPaths.push_back(fs::absolute(plugin).string());
      setup.hostFolder = folder;
      setup.world = &world;
      setup.seed = TestSeed(options.seed, run.plugins.size() > 1 ? std::string() : run.plugins.front(), test);
      setup.frames = options.frames;
      setup.cycles = options.cycles;
      setup.stormInput = stormInput;
      setup.callbackBudgetSeconds = options.callbackBudgetMilliseconds / 1000.0;
      // Shared with the child, so a crash or a hang can say where it happened.
      const SharedProgress shared;
      Progress* progress = shared.get();
      const Outcome o = InChild(options.timeLimitSeconds, [&](std::vector<std::string>& lines) {
        ReportProgressIn(progress);
        Findings findings;
        try {
          if (!RunTest(test, setup, findings)) findings.Add("no such test");
        } catch (const std::exception& e) {
          // No plug-in throws: the host's own failure, which says nothing
          // of the plug-in it was serving.
          progress->doing[sizeof progress->doing - 1] = '\0';
          lines = {kHostFailure + std::string(e.what()) + ", in frame " + std::to_string(progress->frame) +
                   " during " + progress->doing};
          return;
        }
        lines = std::move(findings.first);
        if (findings.total > static_cast<long>(lines.size())) {
          lines.push_back("... " + std::to_string(findings.total - static_cast<long>(lines.size())) + " more");
        }
      });

      std::string verdict;
      if (o.timedOut) {
        char text[96];
        std::snprintf(text, sizeof text, "still running at the time limit of %g s: killed (a hang?)",
                      options.timeLimitSeconds);
        verdict = text;
      } else if (o.signal != 0) {
        verdict = "crashed with signal " + std::to_string(o.signal) + " (" + SignalName(o.signal) + ")";
      } else if (!o.finished) {
        verdict = "ended without finishing (exit status " + std::to_string(o.exitStatus) + ")";
      }
      if (!verdict.empty() && progress->doing[0] != '\0') {
        progress->doing[sizeof progress->doing - 1] = '\0';
        verdict += ", in frame " + std::to_string(progress->frame) + " during " + progress->doing;
      }
      const bool ok = verdict.empty() && o.lines.empty();
      const bool hosts = verdict.empty() && o.lines.size() == 1 && o.lines.front().rfind(kHostFailure, 0) == 0;
      ok ? ++passed : hosts ? ++hostFailed : ++failed;
      if (ok && options.quiet) continue;
      std::fprintf(out, "%s  %-16s %-16s %7.2f s  seed %u\n", ok ? "PASS" : hosts ? "HOST" : "FAIL", shownName.c_str(),
                   test.c_str(), o.seconds, setup.seed);
      if (ok) continue;
      if (!verdict.empty()) std::fprintf(out, "      %s\n", verdict.c_str());
      const std::size_t shown =
          options.shownBreaches < 0
              ? o.lines.size()
              : std::min<std::size_t>(o.lines.size(), static_cast<std::size_t>(options.shownBreaches));
      for (std::size_t i = 0; i < shown; ++i) std::fprintf(out, "      %s\n", o.lines[i].c_str());
      if (shown < o.lines.size())
        std::fprintf(out, "      (%zu more lines; --verbose shows all)\n", o.lines.size() - shown);
      std::fprintf(out, "      replay: %s\n", ReplayCommand(options, {test}, run.plugins).c_str());
    }
  }
  std::fprintf(out, "%d test(s): %d passed, %d failed", passed + failed + hostFailed, passed, failed);
  if (hostFailed != 0) std::fprintf(out, ", %d failed in the host", hostFailed);
  std::fprintf(out, "; seed %u (replay: %s)\n", options.seed,
               ReplayCommand(options, options.tests, options.plugins).c_str());
  return failed != 0 ? kSomeFailed : hostFailed != 0 ? kHostFailed : kAllPassed;
}

}  // namespace simhost::validate
