// `simhost validate`: puts plug-in libraries through the host's contract,
// each test in a child process of its own with a time limit, from a seed
// that replays the test exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::validate {

struct ValidateOptions {
  std::vector<std::string> plugins;  // library paths as given
  std::vector<std::string> tests;    // names to run; empty for all
  std::uint32_t seed = 0;
  bool seedGiven = false;
  long frames = 20000;                  // storm frames per plug-in
  int cycles = 100;                     // load and unload repetitions
  double timeLimitSeconds = 60.0;       // per test
  std::filesystem::path hostFolder;     // copied into a scratch folder for every test
  std::filesystem::path worldScenario;  // the world the tests fly in
  int shownBreaches = 5;                // per failed test; negative for all
  bool quiet = false;                   // failures and the totals only
  // For the replay commands the report prints.
  std::string program = "simhost";
  bool hostFolderGiven = false;
  bool worldGiven = false;
};

// The tests, in the order they run.
const std::vector<std::string>& TestNames();

// The validator's exit status.
inline constexpr int kAllPassed = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kCannotValidate = 2;  // a plug-in that cannot be opened, a bad world

// Runs every selected test on every plug-in and writes the report to `out`.
int Validate(const ValidateOptions& options, std::FILE* out);

}  // namespace simhost::validate
