// simhost's command line: its subcommands and options, parsed into plain
// values. Building the parser runs nothing, so the fuzz target parses every
// input through the very parser simhost uses.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/simhost/sweep/sweep.h"
#include "tools/simhost/validate/validator.h"

namespace simhost::command {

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
  std::string summaryJson;  // "-": the summary as JSON on standard output
  std::vector<std::string> settings;  // "KEY=VALUE", in the order given
  bool noTrace = false;
  bool quiet = false;
  bool meter = false;
};

// `validate`'s options as given, before they are turned into ValidateOptions.
struct ValidateArguments {
  validate::ValidateOptions checks;
  std::int64_t seed = -1;
  std::string pluginFolder;
  std::string hostFolder;
  std::string world;
  bool verbose = false;
};

// `replay`'s: an IGC log and the page made from it.
struct ReplayOptions {
  std::string log;
  std::string output = "replay.html";
};

// The parser and what it parses into; it holds pointers to its own members,
// so it is neither copied nor moved.
class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Throws CLI::ParseError (app.exit prints it), for an unknown command too.
  // A command line longer than any simhost takes is refused before the parser
  // sees it: the parser spends microseconds on each argument and, on a bundle
  // of short flags ("-qqq"), the square of its length.
  void Parse(int argc, const char* const* argv);
  static constexpr int kMaxArguments = 1000;
  static constexpr std::size_t kMaxArgumentLength = 4096;  // a path's length on Linux
  static constexpr std::size_t kMaxBundle = 16;            // flags after one '-'

  CLI::App app{
      "simhost, the gliding add-on's reference host: flies scenarios with the add-on's plug-ins loaded, "
      "sweeps them over settings and seeds, replays any IGC log in a browser, or puts plug-in libraries through the "
      "host's contract.",
      "simhost"};
  RunOptions run;
  ValidateArguments validate;
  sweep::SweepOptions sweep;
  ReplayOptions replay;
  CLI::App* runCommand = nullptr;
  CLI::App* validateCommand = nullptr;
  CLI::App* sweepCommand = nullptr;
  CLI::App* replayCommand = nullptr;
};

}  // namespace simhost::command
