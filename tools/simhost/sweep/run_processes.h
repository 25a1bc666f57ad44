// Flies a sweep's runs as processes of their own, a few at a time; each one's
// standard output and error go to its log file. The arguments reach the
// program as they are, through no shell.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace simhost::sweep {

struct Job {
  std::vector<std::string> arguments;  // the program first
  std::filesystem::path log;
};

// Runs every job, at most `parallel` at once, and calls `done(index, status)`
// as each ends: its exit status, or 128 + n when signal n ended it, or 127
// when it could not be started. The first Ctrl-C (or SIGTERM) starts no more
// jobs, passes the signal on to those running, which stop after their frame
// as `run` does, and waits for them; a second ends the sweep at once. Answers that signal, or 0. Throws
// SweepError where the platform runs no processes of this kind. With a
// `tick`, it is called about twice a second while the jobs run.
int RunJobs(const std::vector<Job>& jobs, int parallel, const std::function<void(std::size_t, int)>& done,
            const std::function<void()>& tick = {});

// Whether RunJobs runs jobs on this platform.
bool CanRunJobs();

// The cores this process may run on: fewer than the machine's under taskset
// or a container's CPU set, so that a sweep there starts no more flights at
// once than it has cores.
int UsableCores();

// This program's own file, for the runs to fly with.
std::filesystem::path ThisProgram(const char* argv0);

// Whether standard error is a terminal, where the progress is drawn as a bar.
bool ErrorIsTerminal();

}  // namespace simhost::sweep
