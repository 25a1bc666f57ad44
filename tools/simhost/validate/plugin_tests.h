// The tests a child process runs against one plug-in library. Each loads the
// library into a fresh host (as many times as it needs), drives it in the
// orders the host may use, and ends with everything destroyed and unloaded,
// so memory or world objects left behind are seen in every test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::validate {

struct TestSetup {
  std::string pluginPath;
  std::filesystem::path hostFolder;  // this test's own copy
  const scenario::Scenario* world = nullptr;
  std::uint32_t seed = 0;
  long frames = 0;
  int cycles = 0;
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

// Runs the named test; false for a name it does not know.
bool RunTest(const std::string& name, const TestSetup& setup, Findings& findings);

}  // namespace simhost::validate
