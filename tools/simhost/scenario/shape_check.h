// The bounds a scenario's text must keep before the TOML reader sees it:
// nesting, headers, names, values, items, line length and size, each far
// beyond any real scenario, so the reader stays quick and its stack safe.
#pragma once

#include <filesystem>
#include <string_view>

namespace simhost::scenario {

// Throws ScenarioError naming the file, the line and the bound.
void CheckShape(std::string_view text, const std::filesystem::path& file);

}  // namespace simhost::scenario
