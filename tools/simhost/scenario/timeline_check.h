// The names a timeline acts on, checked against what the add-on offers, so a
// misspelt command or menu item is refused before the flight, not found to
// do nothing half-way through it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/tags.h"
#include "tools/simhost/scenario/scenario.h"

namespace simhost::scenario {

struct MenuOffer {
  std::string title;
  std::vector<std::string> items;
};

struct CommandOffer {
  frame::Tag tag = 0;
  std::string label;
  std::int32_t key = 0, modifiers = 0;  // its binding
};

struct WindowFileOffer {
  std::string file;                                       // relative to the host folder
  std::vector<std::pair<frame::Tag, std::string>> controls;  // tag, label
};

// What the user can act on once the plug-ins have started.
struct Offer {
  std::vector<MenuOffer> menus;
  std::vector<CommandOffer> commands;
  std::vector<frame::Tag> windows;             // the window types registered
  std::vector<WindowFileOffer> windowFiles;  // that the windows are built from
  // Every window file could be read: else, or with none, the controls are
  // not known, and the host notes the file when a window is opened from it.
  bool controlsKnown = false;
};

// Throws ScenarioError, "file:line: timeline[N].command: ...", for the first
// step that names something not offered, with what is.
void CheckTimeline(const Scenario& scenario, const Offer& offer);

}  // namespace simhost::scenario
