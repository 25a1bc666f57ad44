// The tests a child process runs against plug-in libraries: one at a time,
// or all of them in one host (`together`). Each loads the libraries into a
// fresh host (as many times as it needs), drives them in the orders the host
// may use, and ends with everything destroyed and unloaded, so memory or
// world objects left behind are seen in every test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::validate {

struct TestSetup {
  std::vector<std::string> pluginPaths;  // loaded in this order into one host
  std::filesystem::path hostFolder;  // this test's own copy
  const scenario::Scenario* world = nullptr;
  std::uint32_t seed = 0;
  long frames = 0;
  int cycles = 0;
  double callbackBudgetSeconds = 0.0;  // none when 0
  // The storm's draws: these bytes when set, else the seed's stream.
  std::optional<std::string> stormInput;
};

// What the host saw broken, each breach with what the test was doing. Only
// the first few texts are kept; a storm can breach every frame.
struct Findings {
  static constexpr std::size_t kKept = 50;
  std::vector<std::string> first;
  long total = 0;
  void Add(std::string text);
};

// Where a test is, kept where the parent process can still read it after
// the child crashed or hung.
struct Progress {
  long frame;
  char doing[96];
};
void ReportProgressIn(Progress* progress);  // null: nowhere

// The test that takes every library at once; the others take one.
inline constexpr const char* kTogether = "together";

// Runs the named test; false for a name it does not know.
bool RunTest(const std::string& name, const TestSetup& setup, Findings& findings);

}  // namespace simhost::validate
