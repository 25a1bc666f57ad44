// `simhost sweep`: flies a scenario over a grid of settings and calendar
// seeds, each run a simhost process of its own, several at once, and gathers
// their summaries into one table and a plot. Or writes the runs as a jobs
// file for GNU parallel, and gathers what they left (`--collect`).
#pragma once

#include <string>
#include <vector>

namespace simhost::sweep {

struct SweepOptions {
  std::string scenario;               // default: the shipped session
  std::vector<std::string> settings;  // "key=v1,v2,..."
  int seeds = 1;                      // seed k flies the scenario's calendar time + k
  int jobs = 0;                       // runs at once; 0: one a core
  std::string output = "sweep";
  std::string plot = "average_climb_fpm";
  std::string jobsFile;  // write the runs here and fly none
  std::string collect;   // gather this sweep folder's runs and fly none
  double durationSeconds = -1.0;
  bool quiet = false;
};

inline constexpr const char* kDefaultPlot = "average_climb_fpm";

// Answers the exit status: 0 every run flown with status 0, 1 one was not, 2
// for a plot figure no run has. Throws SweepError, and what reading the
// scenario or making the folder throws, before anything flies.
int Sweep(const SweepOptions& options, const char* argv0);

}  // namespace simhost::sweep
