// How deep a JSON text nests, found in one pass before it is parsed, so that
// a hostile file is refused before the parser builds it (20,000 levels take
// a gigabyte) or a walk over it runs out of stack.
#pragma once

#include <string_view>

namespace simhost::sweep {

// The deepest nesting of arrays and objects, brackets inside strings not
// counted; 0 for a bare value.
int JsonDepth(std::string_view text);

}  // namespace simhost::sweep
