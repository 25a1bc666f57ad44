// A sweep's runs as a jobs file for GNU parallel: one shell command a line
// that flies a run into the sweep's folder, its output to the run's log and
// its exit status to the run's status file, as a sweep flying them itself
// leaves them. Every argument is quoted, so no value means anything to the
// shell.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/simhost/sweep/sweep_plan.h"

namespace simhost::sweep {

// The text in single quotes, a quote within written '\'' .
std::string ShellQuoted(std::string_view text);

void WriteJobsFile(const Plan& plan, std::ostream& out);

// True for a line WriteJobsFile writes: how an earlier jobs file is told
// from a file of the user's that must not be written over.
bool IsJobsFile(std::string_view firstLine);

}  // namespace simhost::sweep
