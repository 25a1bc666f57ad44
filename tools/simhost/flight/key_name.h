// The host's keys by name. A key code is the character the key types, so 65
// is "A" and 14, the character Ctrl+N types, is "Ctrl+N"; the modifier bits
// are 1 Shift, 2 Ctrl and 4 Alt.
#pragma once

#include <array>
#include <cstdint>

namespace simhost::flight {

// "Ctrl+Shift+N"; "Space", "Tab", "Enter", "Esc", "Backspace"; a code with no
// name, or modifier bits beyond the three, as "key 200 with modifiers 8".
std::array<char, 48> KeyName(std::int32_t key, std::int32_t modifiers);

}  // namespace simhost::flight
