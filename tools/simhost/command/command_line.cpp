/*
 * Defines simhost's command line with CLI11 and reads the arguments into option fields. The
 * constructor adds the commands and ties each option to a field of this object; Parse then checks
 * the raw arguments, finds the command word and lets the parser fill the fields. The options write
 * through references, so the object must stay where it was built until parsing is over. What Parse
 * refuses is thrown as the parser's own kind of error, so a caller can treat both alike.
 */
#include "tools/simhost/command/command_line.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "tools/simhost/command/duration.h"
#include "tools/simhost/command/help.h"

namespace simhost::command {

namespace {

// The longest flight a duration may ask for: about 694 days.
constexpr double kMostSeconds = 6e7;

// What --version prints: the project's version, and the commit of the
// checkout it was built from.
std::string VersionText() {
  // An empty commit leaves just the name and the version.
  const std::string commit = SIMHOST_COMMIT;
  return std::string("simhost ") + SIMHOST_VERSION + (commit.empty() ? "" : " (commit " + commit + ")");
}

// The range check lets NaN through, no comparison with it being true: a
// number must be finite before its range is asked.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      double value = 0.0;
      // Text that is no number at all passes here and is left to the range check, which follows
      // this one wherever it is used.
      if (CLI::detail::lexical_cast(text, value) && !std::isfinite(value))
        return "Value " + text + " is not a finite number";
      // An empty message is how a CLI11 validator accepts a value.
      return "";
    },
    "");

}  // namespace

CommandLine::CommandLine() {
  // Set first: each command takes its parent's layout and failure message.
  app.formatter(std::make_shared<HelpFormat>());
  app.failure_message(FailureMessage);
  // In CLI11 a positive number here means exactly that many, so two commands in one call are
  // refused as well as none.
  app.require_subcommand(1);
  app.set_help_flag("-h,--help", "Print this help and exit");
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.set_version_flag("--version", VersionText(), "Print simhost's version and exit");
  app.footer(kMainFooter);
  runCommand = app.add_subcommand(
      "run",
      "Fly a scenario; write trace.csv, flight.igc, map.svg, chart.svg, summary.txt, summary.json and replay.html");
  CLI::App* r = runCommand;
  r->footer(kRunFooter);
  r->add_option("scenario", run.scenario, "Scenario file (default: the shipped gliding session)")->type_name("FILE");
  // The default shown in the help is the field's value at this moment, so a default has to be set
  // before the constructor body runs.
  r->add_option("-o,--output", run.output, "Output folder")->capture_default_str()->type_name("FOLDER");
  // A transform rather than a check, because the text itself has to change: a value such as 30min
  // must be turned into a plain number before it is stored.
  r->add_option("-d,--duration", run.durationSeconds,
                "Simulated time: 90s, 30min, 10m or 1h (a bare number is seconds)")
      ->transform(Duration(kMostSeconds))
      ->type_name("DURATION");
  r->add_option("-r,--frame-rate", run.frameRate, "Frames per second")->check(kFinite)->check(CLI::Range(1.0, 1000.0));
  // The upper limit keeps every frame longer than nothing: at 50 frames a second and a jitter of
  // 0.9, a frame lasts between 2 and 38 ms.
  r->add_option("-j,--jitter", run.frameJitter, "Each frame lasts 1/rate x (1 +- up to this)")
      ->check(kFinite)
      ->check(CLI::Range(0.0, 0.9));
  // The bounds are signed 64-bit numbers, so the text is read as one and -1 is refused instead of
  // wrapping to a large seed. The top is the largest unsigned 32-bit value.
  r->add_option("--jitter-seed", run.jitterSeed, "Seed of the frame-time jitter")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{0xffffffff}));
  // The top is the largest signed 32-bit number, so an accepted time fits in 32 bits.
  r->add_option("-c,--calendar-time", run.calendarSeconds,
                "Calendar time at the start, in seconds since 1970, so the plug-ins' random draws replay exactly")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{std::numeric_limits<std::int32_t>::max()}));
  r->add_option("--plugins", run.plugins, "Folder holding the plug-in libraries")->type_name("FOLDER");
  // Each --set takes one value only. Without that limit an option that fills a list would go on
  // taking words, and in "--set a=1 my.scenario" the scenario file would become a second setting.
  r->add_option("--set", run.settings,
                "Set a scenario key (flight.minutes=90), a thermal setting (thermara.lift=0.2) or a weather "
                "setting (nimbra.PARAMS:TIME_HOUR=10); repeatable, applied in order")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  CLI::Option* traceEvery =
      r->add_option("--trace-every", run.traceEvery, "Write a trace row for the first frame and every N-th after it")
          ->check(CLI::Range(1L, 1000000000L));
  // Not found again by name: the parser's lookup cannot report running out of memory.
  traceEvery->excludes(r->add_flag("--no-trace", run.noTrace, "Write no trace.csv; the rest is written still"));
  r->add_flag("-q,--quiet", run.quiet, "Print only the summary");
  // Kept for the exclusion below. CLI11 applies an exclusion both ways, so stating it on one of
  // the two options is enough.
  CLI::Option* meter =
      r->add_flag("--meter", run.meter,
                  "At the end, each plug-in's time per frame: minimum, mean and maximum, and against a 60 Hz frame");
  // Standard output holds the JSON alone then, so that a program can read it.
  r->add_option("--summary-json", run.summaryJson,
                "'-': print the summary as JSON on standard output, and nothing else there")
      ->check(CLI::IsMember({"-"}).description(""))
      ->type_name("-")
      ->excludes(meter);

  validateCommand = app.add_subcommand(
      "validate", "Put plug-in libraries through the host's contract, each test in a process of its own");
  CLI::App* v = validateCommand;
  v->footer(kValidateFooter);
  // A reference to the member, not a copy: the options bound through it are written after this
  // constructor has returned.
  validate::ValidateOptions& checks = validate.checks;
  v->add_option("plugins", checks.plugins, "Plug-in libraries: paths, or names of the built ones (towlane)")
      ->required()
      ->type_name("PLUGIN");
  v->add_option("-s,--seed", validate.seed,
                "Seed of the tests' random choices; a failure prints the one that replays it")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{0xffffffff}));
  // The help text and the check on --test both draw on TestNames, so a new test appears in both
  // without a change here.
  std::string tests;
  for (const std::string& test : validate::TestNames()) tests += (tests.empty() ? "" : ", ") + test;
  v->add_option("-t,--test", checks.tests, "Run only this test (repeatable): " + tests)
      ->allow_extra_args(false)
      ->check(CLI::IsMember(validate::TestNames()).description(""))
      ->type_name("TEST");
  v->add_option("-f,--frames", checks.frames, "Frames of the event storm, per plug-in")
      ->capture_default_str()
      ->check(CLI::Range(0L, 100000000L));
  v->add_option("-c,--cycles", checks.cycles, "Loads and unloads, per plug-in")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000));
  v->add_option("-l,--time-limit", checks.timeLimitSeconds, "Seconds a test may take before it counts as hung")
      ->capture_default_str()
      ->check(kFinite)
      ->check(CLI::Range(0.1, 86400.0));
  // Zero is inside the range because it switches the budget off.
  v->add_option("--callback-budget", checks.callbackBudgetMilliseconds,
                "Milliseconds one callback may take before it fails its test; 0 for no budget")
      ->capture_default_str()
      ->check(kFinite)
      ->check(CLI::Range(0.0, 60000.0));
  v->add_option("--storm-input", checks.stormInput,
                "File whose bytes the storm draws its events from, in place of the seed's (a kept storm input)")
      ->type_name("FILE");
  v->add_flag("--road", checks.road, "The storm makes the events of one default flight (with --test together)");
  v->add_option("--write-road", checks.writeRoad,
                "Write the storm input of --road to this file and run no test (to grow the kept storm inputs)")
      ->type_name("FILE");
  v->add_option("--host-folder", validate.hostFolder,
                "Host folder the plug-ins work in, copied for every test (default: the shipped one)")
      ->type_name("FOLDER");
  v->add_option("--world", validate.world,
                "Scenario whose world (terrain, airports, user) the tests use (default: the shipped session)")
      ->type_name("FILE");
  v->add_option("--plugins", validate.pluginFolder, "Folder holding the plug-ins named without a path")
      ->type_name("FOLDER");
  v->add_flag("-q,--quiet", checks.quiet, "Print only failures and the totals");
  v->add_flag("-v,--verbose", validate.verbose, "Print every breach of a failed test, not just the first five");

  // `sweep`: many runs of one scenario, each its own process.
  sweepCommand = app.add_subcommand(
      "sweep",
      "Fly a scenario over settings x calendar seeds, several runs at once; write sweep.csv, sweep.json "
      "and a plot");
  CLI::App* w = sweepCommand;
  w->footer(kSweepFooter);
  // As with the checks above, this has to be a reference, or the options would be tied to a local
  // that is gone by the time they are parsed.
  sweep::SweepOptions& sw = sweep;
  w->add_option("scenario", sw.scenario, "Scenario file (default: the shipped gliding session)")->type_name("FILE");
  w->add_option("--set", sw.settings,
                "KEY=V1,V2,...: a setting and the values it takes in turn, as run's --set (repeatable: every "
                "combination flies)")
      ->type_name("KEY=VALUES")
      ->allow_extra_args(false);
  // The seeds multiply the combinations: one setting with three values, another with two, and 4
  // seeds make 3 x 2 x 4 = 24 runs.
  w->add_option("--seeds", sw.seeds,
                "Calendar seeds each combination flies: seed k at the scenario's calendar time + k")
      ->capture_default_str()
      ->check(CLI::Range(1, 10000));
  // Zero is refused; leaving the option out is the way to ask for one run a core.
  w->add_option("-j,--jobs", sw.jobs, "Runs at once (default: one a core)")->check(CLI::Range(1, 4096));
  w->add_option("-o,--output", sw.output, "Sweep folder: runs/, sweep.csv, sweep.json, the plot")
      ->capture_default_str()
      ->type_name("FOLDER");
  w->add_option("--plot", sw.plot, "The summary.json figure plotted against each swept setting")->capture_default_str();
  w->add_option("-d,--duration", sw.durationSeconds,
                "Simulated time of each run: 90s, 30min, 10m or 1h (a bare number is seconds)")
      ->transform(Duration(kMostSeconds))
      ->type_name("DURATION");
  // Kept so that --collect can exclude it: each of the two replaces flying with something else.
  CLI::Option* jobsFile =
      w->add_option("--jobs-file", sw.jobsFile,
                    "Write one simhost run command a line for GNU parallel into this file ('-': standard "
                    "output); fly nothing")
          ->type_name("FILE");
  w->add_option("--collect", sw.collect, "Gather the runs of this sweep folder into its tables and plot; fly nothing")
      ->type_name("FOLDER")
      ->excludes(jobsFile);
  w->add_flag("-q,--quiet", sw.quiet, "Print no progress and no totals, only failed runs");

  // `replay`: a log of any recorder as the page a run writes.
  replayCommand = app.add_subcommand(
      "replay", "Make the replay page of an IGC log from any flight recorder: map, barograph and climbs on one clock");
  CLI::App* p = replayCommand;
  p->footer(kReplayFooter);
  p->add_option("log", replay.log, "The IGC file (a run's flight.igc, or any recorder's)")
      ->required()
      ->type_name("FLIGHT.igc");
  p->add_option("-o,--output", replay.output,
                "The page to write; an existing file is replaced only when it is a replay page simhost wrote")
      ->capture_default_str()
      ->type_name("FILE");

  // --help-all is simhost's alone: a command's help is all of that command.
  for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    // Called without a name, this removes the flag the command inherited from the main parser when
    // it was added. The loop stands after all the commands for that reason: one added below it
    // would keep its own --help-all.
    command->set_help_all_flag();
    command->group("Commands");
  }
}

namespace {
// Flags that take no value, so several can share one dash, as in -qv. Parse counts a bundle's
// length by these letters.
constexpr char kFlagLetters[] = "qv";
// The exit code shared by a missing command and an unknown one.
constexpr CLI::ExitCodes kBadCommand = CLI::ExitCodes::ExtrasError;
}  // namespace

// The limits on count, length and bundles come first, then the command word, and the parser last,
// so it never sees arguments beyond those limits. The fields are filled only by that last step.
void CommandLine::Parse(int argc, const char* const* argv) {
  // The program's own name, argv[0], is not counted.
  if (argc - 1 > kMaxArguments) {
    throw CLI::ValidationError("more than " + std::to_string(kMaxArguments) + " arguments");
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument.size() > kMaxArgumentLength) {
      throw CLI::ValidationError("argument " + std::to_string(i) + " is longer than " +
                                 std::to_string(kMaxArgumentLength) + " characters");
    }
    // The flags' letters, which the parser reads one by one; a letter of an
    // option with a value ends the bundle, the rest being that value.
    const bool bundle = argument.size() > 1 && argument[0] == '-' && argument[1] != '-';
    // Counts the flag letters after the dash. For -qqv no other letter is found, so the size 4 is
    // used and gives 3; for -qo the search stops at index 2 and gives 1. For an empty argument the
    // subtraction wraps to a huge number, so the limit must be applied only together with
    // `bundle`.
    const std::size_t flags = std::min(argument.find_first_not_of(kFlagLetters, 1), argument.size()) - 1;
    if (bundle && flags > kMaxBundle) {
      throw CLI::ValidationError("argument " + std::to_string(i) + ": more than " + std::to_string(kMaxBundle) +
                                 " short options in one");
    }
  }
  // The first word that is no option names the command; the parser would
  // only say that one is required.
  std::string commands;
  // Without a filter CLI11 returns the commands already parsed, which are none at this point. The
  // filter that accepts everything returns the ones defined.
  const std::vector<CLI::App*> known = app.get_subcommands([](CLI::App*) { return true; });
  for (const CLI::App* command : known) commands += (commands.empty() ? "" : ", ") + command->get_name();
  // Handled apart because the loop below has no word to look at and would pass an empty command
  // line on.
  if (argc == 1) throw CLI::ParseError("no command given (the commands are " + commands + ")", kBadCommand);
  for (int i = 1; i < argc; ++i) {
    const std::string_view word(argv[i]);
    // Skipping by the dash alone works because the main parser's own options, help and version,
    // take no value. If one with a value were added, that value would be taken for the command
    // here. A line with options only, such as --version, goes through to the parser.
    if (word.starts_with('-')) continue;
    if (std::any_of(known.begin(), known.end(), [&](const CLI::App* c) { return c->check_name(std::string(word)); })) {
      // Only the first word is judged; what follows a known command is left to the parser.
      break;
    }
    throw CLI::ParseError("unknown command '" + std::string(word) + "' (the commands are " + commands + ")",
                          kBadCommand);
  }
  // Requests for help or the version also leave here as exceptions, which in CLI11 derive from the
  // same base as the errors, so reaching the end means there is a command to carry out.
  app.parse(argc, argv);
}

}  // namespace simhost::command
