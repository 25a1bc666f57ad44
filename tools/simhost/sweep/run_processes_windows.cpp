#include <io.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "tools/simhost/sweep/run_processes.h"
#include "tools/simhost/sweep/sweep_plan.h"

namespace simhost::sweep {
namespace {
constexpr const char* kNoJobsHere =
    "this build flies no sweep itself: write the runs with --jobs-file, fly them, then --collect";
}  // namespace

// The Windows build writes the jobs file and gathers the runs, but flies none
// itself.
int RunJobs(const std::vector<Job>&, int, const std::function<void(std::size_t, int)>&, const std::function<void()>&) {
  throw SweepError(kNoJobsHere);
}

bool CanRunJobs() { return false; }

int UsableCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::filesystem::path ThisProgram(const char* argv0) { return std::filesystem::absolute(argv0); }

bool ErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace simhost::sweep
