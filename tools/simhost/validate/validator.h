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

// Windows has no per-thread processor clock fine enough to tell a callback's
// own time from the machine's (its thread times count in scheduler ticks),
// and under wine every file call is emulated: no budget there unless asked.
#if defined(_WIN32)
inline constexpr double kDefaultCallbackBudgetMilliseconds = 0.0;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr double kDefaultCallbackBudgetMilliseconds = 20.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
inline constexpr double kDefaultCallbackBudgetMilliseconds = 20.0;
#else
inline constexpr double kDefaultCallbackBudgetMilliseconds = 1.0;
#endif
#else
inline constexpr double kDefaultCallbackBudgetMilliseconds = 1.0;
#endif

struct ValidateOptions {
  std::vector<std::string> plugins;  // library paths as given
  std::vector<std::string> tests;    // names to run; empty for all
  std::uint32_t seed = 0;
  bool seedGiven = false;
  long frames = 20000;             // storm frames per plug-in
  int cycles = 100;                // load and unload repetitions
  double timeLimitSeconds = 60.0;  // per test
  // One callback's own wall and processor time both over it, in three
  // flights of the test, fail it.
  // Sanitizers and valgrind slow the code several times over: their builds
  // default to a larger budget.
  double callbackBudgetMilliseconds = kDefaultCallbackBudgetMilliseconds;
  std::string stormInput;               // a file of storm input; empty for the seed's stream
  bool road = false;                    // the storm input of one default flight
  std::string writeRoad;                // a file to write that input to, in place of testing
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
inline constexpr int kHostFailed = 3;      // the host's own exception while a test ran

// Runs every selected test on every plug-in and writes the report to `out`.
int Validate(const ValidateOptions& options, std::FILE* out);

}  // namespace simhost::validate
