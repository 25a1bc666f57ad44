// A sweep's plan: the settings it varies, the calendar seeds, and every run
// of their grid with the command line that flies it. The plan is written
// into the sweep's folder before anything flies, so the runs' outputs can be
// gathered later by a simhost that did not fly them (`sweep --collect`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace simhost::sweep {

// A mistake in what the sweep was asked to do, found before anything flies.
class SweepError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One swept setting: `key=v1,v2,...` on the command line.
struct Axis {
  std::string key;
  std::vector<std::string> values;
};

// Throws SweepError for text that is no `key=v1,v2,...` (an empty key or value).
Axis ParseAxis(const std::string& text);

struct Run {
  std::string name;                                           // "007": the run's folder under runs/
  std::vector<std::pair<std::string, std::string>> settings;  // one value of each axis, in the axes' order
  int seed = 0;
  std::int64_t calendarSeconds = 0;  // the scenario's calendar time + seed
};

struct Plan {
  std::filesystem::path program;   // the simhost that flies each run
  std::filesystem::path scenario;  // absolute
  std::filesystem::path folder;    // absolute: the sweep's outputs
  std::vector<Axis> axes;
  int seeds = 1;
  std::int64_t baseCalendarSeconds = 0;
  double durationSeconds = -1.0;  // given to each run when not negative
  std::vector<Run> runs;          // every value of the first axis, then the next..., then the seeds
};

// The bounds of a grid, a new one's and a collected plan's alike.
inline constexpr int kMostSeeds = 10000;
inline constexpr std::size_t kMostRuns = 100000;

// The grid of the axes' values times the seeds, in order. Throws SweepError
// when a key is swept twice, for seeds out of 1 to kMostSeeds and for more
// than kMostRuns runs.
Plan MakePlan(Plan plan);

inline constexpr const char* kRunsFolder = "runs";
inline constexpr const char* kPlanFile = "sweep-plan.json";

// The run's folder, and the files beside it that hold what it printed and its exit status.
std::filesystem::path RunFolder(const Plan& plan, const Run& run);
std::filesystem::path RunLog(const Plan& plan, const Run& run);
std::filesystem::path RunStatus(const Plan& plan, const Run& run);

// The arguments that fly the run, the program first.
std::vector<std::string> RunArguments(const Plan& plan, const Run& run);

void WritePlan(const Plan& plan, std::ostream& out);
// Throws SweepError for a file that holds no plan: not a regular file of at
// most 16 MiB, nested deeper than a plan is, beyond a grid's bounds, or with
// a key or value that no --set takes.
Plan ReadPlan(const std::filesystem::path& file);

}  // namespace simhost::sweep
