// Window definition files (".win"): one directive a line, '#' starting a
// comment line, blank lines ignored.
//
//   title "Towlane"
//   size 260 120
//   control sbtn button "Start" 20 60 100 30
//
// Tokens are separated by blanks; a token in double quotes may hold blanks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/tags.h"
#include "host/files/definition_problem.h"

namespace host::ui {

struct WindowControl {
  frame::Tag tag;
  std::string kind;  // "button" or "label"
  std::string label;
  int x, y, width, height;
};

struct WindowDefinition {
  std::string title;
  int width = 0, height = 0;
  std::vector<WindowControl> controls;  // in file order
};

inline constexpr int kMaxWindowExtent = 10000;
inline constexpr std::size_t kMaxWindowControls = 64;

// Returns nullopt for a malformed definition: an unknown directive, a wrong
// number of tokens, an unclosed quote, a missing or repeated title or size, a
// size outside 1..10000, a control position or extent outside 0..10000, a tag
// that is not 4 printable ASCII characters, a kind other than button or
// label, a repeated control tag, or more than 64 controls; then `problem`,
// when given, says what and where.
std::optional<WindowDefinition> ParseWindowDefinition(std::string_view text,
                                                      files::DefinitionProblem* problem = nullptr);

}  // namespace host::ui
