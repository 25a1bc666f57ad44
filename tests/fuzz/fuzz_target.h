// What every fuzz target does with its entry's answer: a problem short of a
// crash is reported and made a crash, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline int StopOnProblem(const std::string& problem) {
  if (problem.empty()) return 0;
  std::fprintf(stderr, "%s\n", problem.c_str());
  std::abort();
}
