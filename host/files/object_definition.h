// World-object definition files: the ones plug-ins write to describe an
// object they create, and the host's own model files.
//
// Line-based; blanks around each line and blank lines are ignored. "<bgno>"
// opens a block and "<endo>" closes it. A block holds items, each a key line
// "<name>" followed by value lines (lines not starting with '<') and at most
// one nested block.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/files/definition_problem.h"

namespace host::files {

struct ObjectDefinition {
  std::string kind;                  // first value of the top block's first key
  std::string model;                 // last value of the first <modl> key
  std::optional<double> size;        // first value of the first <size> key, when a number
  std::optional<double> restHeight;  // first value of the first <rest> key, when a number
  std::optional<long> flags;         // first value of the first <flag> key, when a number
  int blocks = 0;
};

// Deepest nesting accepted, the top block counting as 1.
inline constexpr int kMaxObjectBlockDepth = 16;

// Returns nullopt for a malformed definition: not exactly one top block with
// only blank lines around it, unbalanced or too deeply nested blocks, a value
// before any key of its block, a block that does not follow a key, or a first
// <modl> key without a value; then `problem`, when given, says what and where.
std::optional<ObjectDefinition> ParseObjectDefinition(std::string_view text, DefinitionProblem* problem = nullptr);

}  // namespace host::files
