/*
 * Turns the text of a window definition into a title, a size and a list of controls, or into
 * nothing at the first fault. Each line is cut into tokens, and the first token picks the branch
 * that checks the others before they are stored. Directives may come in any order, so a missing
 * title or size can be told only after the last line. Tokens are views into the caller's text
 * until they are copied into the result.
 */
#include "host/ui/window_definition.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <system_error>

namespace host::ui {
namespace {

// '\r' counts as a blank, so lines ending in CR LF parse like those ending in LF. The same
// characters are listed in ParseWindowDefinition's search for a line's first character; keep the
// two alike.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The line's tokens, or nullopt when a quote is not closed or a quote
// touches other characters of its token ("ab\"c", "\"a\"b").
std::optional<std::vector<std::string_view>> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return tokens;
    std::size_t end = at;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      // Only what stands between the quotes is kept, so "" yields an empty token rather than none.
      tokens.push_back(line.substr(at + 1, end - at - 1));
      ++end;
      if (end < line.size() && !IsBlank(line[end])) return std::nullopt;
    } else {
      while (end < line.size() && !IsBlank(line[end])) {
        if (line[end] == '"') return std::nullopt;
        ++end;
      }
      tokens.push_back(line.substr(at, end - at));
    }
    at = end;
  }
}

// A run of decimal digits no greater than kMaxWindowExtent and no less than
// `least`.
std::optional<int> Extent(std::string_view token, int least) {
  // from_chars would accept a leading minus, so anything but digits is refused first.
  if (token.empty() || token.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int value = 0;
  const char* end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value);
  // A number too large for int, such as 99999999999, sets the error and leaves value at 0, which
  // would pass the range test when `least` is 0.
  if (error != std::errc() || stop != end || value < least || value > kMaxWindowExtent) return std::nullopt;
  return value;
}

std::optional<frame::Tag> ParseTag(std::string_view token) {
  if (token.size() != 4) return std::nullopt;
  frame::Tag tag = 0;
  for (const char c : token) {
    // Where char is signed, bytes above 0x7f are negative and fail the first comparison. A space
    // passes, so a quoted tag may hold one.
    if (c < 0x20 || c > 0x7e) return std::nullopt;
    // The first character ends up highest: "sbtn" becomes 0x7362746e.
    tag = (tag << 8) | static_cast<std::uint8_t>(c);
  }
  return tag;
}

}  // namespace

std::optional<WindowDefinition> ParseWindowDefinition(std::string_view text, files::DefinitionProblem* problem) {
  WindowDefinition result;
  bool haveTitle = false, haveSize = false;
  std::set<frame::Tag> tags;
  int lineNumber = 0;
  const auto fail = [&](int line, const char* what) {
    if (problem != nullptr) *problem = files::DefinitionProblem{line, what};
    return std::nullopt;
  };

  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // Steps over the newline. Without a final newline this lands one past the end, and the loop
    // still stops.
    start = end + 1;
    ++lineNumber;
    const std::size_t first = line.find_first_not_of(" \t\r\v\f");
    // '#' counts only as the first non-blank character: "size 260 120 # wide" has five tokens and
    // is refused. A line that gets past here has at least one token, so tokens[0] below exists.
    if (first == std::string_view::npos || line[first] == '#') continue;  // comments may hold anything
    const std::optional<std::vector<std::string_view>> found = Tokens(line);
    if (!found) return fail(lineNumber, "a quote that is not closed or touches other characters");
    const std::vector<std::string_view>& tokens = *found;

    if (tokens[0] == "title") {
      if (haveTitle) return fail(lineNumber, "a second title");
      if (tokens.size() != 2) return fail(lineNumber, "title takes one text");
      result.title = tokens[1];
      haveTitle = true;
    } else if (tokens[0] == "size") {
      if (haveSize) return fail(lineNumber, "a second size");
      if (tokens.size() != 3) return fail(lineNumber, "size takes a width and a height");
      const std::optional<int> width = Extent(tokens[1], 1), height = Extent(tokens[2], 1);
      if (!width || !height) return fail(lineNumber, "a width or height outside 1..10000");
      result.width = *width;
      result.height = *height;
      haveSize = true;
    } else if (tokens[0] == "control") {
      if (tokens.size() != 8) return fail(lineNumber, "control takes a tag, a kind, a label, x, y, width and height");
      // Tested before adding, so the 64th control is accepted and the 65th refused.
      if (result.controls.size() >= kMaxWindowControls) return fail(lineNumber, "more than 64 controls");
      const std::optional<frame::Tag> tag = ParseTag(tokens[1]);
      if (!tag) return fail(lineNumber, "a control tag that is not 4 printable characters");
      if (!tags.insert(*tag).second) return fail(lineNumber, "a control tag used twice");
      if (tokens[2] != "button" && tokens[2] != "label") {
        return fail(lineNumber, "a control kind other than button or label");
      }
      const std::optional<int> x = Extent(tokens[4], 0), y = Extent(tokens[5], 0);
      const std::optional<int> width = Extent(tokens[6], 0), height = Extent(tokens[7], 0);
      if (!x || !y || !width || !height) return fail(lineNumber, "a control position or extent outside 0..10000");
      result.controls.push_back(
          WindowControl{*tag, std::string(tokens[2]), std::string(tokens[3]), *x, *y, *width, *height});
    } else {
      return fail(lineNumber, "an unknown directive");
    }
  }

  if (!haveTitle) return fail(0, "no title");
  if (!haveSize) return fail(0, "no size");
  return result;
}

}  // namespace host::ui
