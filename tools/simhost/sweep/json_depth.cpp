/*
 * Finds the deepest bracket nesting in one pass without allocating, leaving it to the parser to
 * check that brackets match.
 */
#include "tools/simhost/sweep/json_depth.h"

#include <algorithm>

namespace simhost::sweep {

int JsonDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        // The next character is then skipped, so \" does not end the string.
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace simhost::sweep
