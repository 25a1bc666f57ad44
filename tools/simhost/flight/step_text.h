// What the user does in a timeline step, in the words the user sees: a
// control and its window by the labels of the window file the host opened
// (`clicks "Start" in window "Towlane"`), a key by its name and the command
// bound to it (`presses Ctrl+N, "Glider Attached"`).
#pragma once

#include <span>

#include "host/host.h"
#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

// Into `buffer`, NUL-terminated and cut short when it does not fit; returns
// the buffer. Read before the step acts: a click may close its window.
const char* ActionText(const scenario::Step& step, const host::Host& host, std::span<char> buffer);
// What the pilot does from now on, the same way; empty when it stays as it was.
const char* PilotText(const scenario::Step& step, std::span<char> buffer);

}  // namespace simhost::flight
