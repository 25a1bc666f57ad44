#include "host/files/object_definition.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>
#include <vector>

namespace host::files {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// The name of a key line "<name>", or nullopt when the line is not one.
std::optional<std::string_view> KeyName(std::string_view line) {
  if (line.size() < 3 || line.front() != '<' || line.back() != '>') return std::nullopt;
  const std::string_view name = line.substr(1, line.size() - 2);
  if (name.find_first_of("<>") != std::string_view::npos) return std::nullopt;
  return name;
}

// The whole value as a decimal number; nullopt otherwise (inf and nan too).
template <typename Number>
std::optional<Number> ParseNumber(std::string_view value) {
  if (!value.empty() && value.front() == '+') {
    value.remove_prefix(1);
    if (!value.empty() && value.front() == '-') return std::nullopt;
  }
  Number number{};
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(number)) return std::nullopt;
  }
  return number;
}

// Where a block stands: waiting for its first key or after a nested block
// (only a key or the block's end may come), or within a key's values (a
// value, a nested block, a key or the end may come).
enum class Place { BeforeKey, InKey };

}  // namespace

std::optional<ObjectDefinition> ParseObjectDefinition(std::string_view text, DefinitionProblem* problem) {
  ObjectDefinition result;
  int lineNumber = 0;
  const auto fail = [&](int line, const char* what) {
    if (problem != nullptr) *problem = DefinitionProblem{line, what};
    return std::nullopt;
  };
  std::vector<Place> open;  // one entry per unclosed block, innermost last
  bool topClosed = false;

  // What the values of the current key stand for.
  bool keyIsKind = false, keyIsModel = false, keyIsSize = false, keyIsRest = false, keyIsFlag = false;
  bool values = false;  // the current key has had a value
  bool seenTopKey = false, seenModel = false, seenSize = false, seenRest = false, seenFlag = false;

  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    if (topClosed) return fail(lineNumber, "text after the top block's <endo>");

    if (line == "<bgno>") {
      if (!open.empty() && open.back() != Place::InKey) return fail(lineNumber, "a <bgno> block that follows no key");
      if (open.size() >= static_cast<std::size_t>(kMaxObjectBlockDepth)) {
        return fail(lineNumber, "blocks nested more than 16 deep");
      }
      if (!open.empty()) open.back() = Place::BeforeKey;  // a key takes one block, then no more values
      open.push_back(Place::BeforeKey);
      ++result.blocks;
    } else if (open.empty()) {
      return fail(lineNumber, "text before the first <bgno>");
    } else if (line == "<endo>") {
      open.pop_back();
      topClosed = open.empty();
      if (!open.empty()) open.back() = Place::BeforeKey;
    } else if (const std::optional<std::string_view> name = KeyName(line)) {
      open.back() = Place::InKey;
      values = false;
      keyIsKind = open.size() == 1 && !seenTopKey;
      seenTopKey = seenTopKey || open.size() == 1;
      keyIsModel = *name == "modl" && !seenModel;
      seenModel = seenModel || *name == "modl";
      keyIsSize = *name == "size" && !seenSize;
      seenSize = seenSize || *name == "size";
      keyIsRest = *name == "rest" && !seenRest;
      seenRest = seenRest || *name == "rest";
      keyIsFlag = *name == "flag" && !seenFlag;
      seenFlag = seenFlag || *name == "flag";
    } else if (line.front() == '<') {
      return fail(lineNumber, "a line starting with '<' that is not a key \"<name>\"");
    } else if (open.back() != Place::InKey) {
      return fail(lineNumber, "a value before any key of its block");
    } else {
      if (!values) {
        if (keyIsKind) result.kind = line;
        if (keyIsSize) result.size = ParseNumber<double>(line);
        if (keyIsRest) result.restHeight = ParseNumber<double>(line);
        if (keyIsFlag) result.flags = ParseNumber<long>(line);
      }
      if (keyIsModel) result.model = line;
      values = true;
    }
  }

  if (!topClosed) return fail(0, open.empty() ? "no <bgno> block" : "a <bgno> block without its <endo>");
  if (result.model.empty()) return fail(0, "no model: the first <modl> key has no value");
  return result;
}

}  // namespace host::files
