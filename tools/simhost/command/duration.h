// A duration as a user writes one on the command line: 90s, 30min, 10m, 1h,
// 1.5h, or a bare number of seconds.
#pragma once

#include <CLI/CLI.hpp>

namespace simhost::command {

// Turns the option's text into its seconds in place, so the option reads a
// plain number; refuses anything else, or more than `mostSeconds`, naming the
// forms it takes. The help shows it as DURATION.
CLI::Validator Duration(double mostSeconds);

}  // namespace simhost::command
