// Reads a scenario file (TOML). Every key is checked: an unknown key, a value
// of the wrong type or out of its range, a missing host folder or an unsafe
// file name in it is an error that names the file, the line and the key.
// Text that is not UTF-8, or too deep, too large or with too many names or values for the TOML
// reader to be quick and safe on is refused before it is parsed.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::scenario {

class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ScenarioError.
Scenario ReadScenario(const std::filesystem::path& file);
// For tests: the text as if read from `file`, whose folder anchors the host folder.
Scenario ReadScenarioText(const std::string& text, const std::filesystem::path& file);

}  // namespace simhost::scenario
