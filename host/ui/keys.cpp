/*
 * Keeps one map entry per command, which Define and Store may reach in either order.
 */
#include "host/ui/keys.h"

#include <utility>

namespace host::ui {

void KeyCommands::Define(frame::Tag command, std::string label, KeyBinding defaultBinding, int owner) {
  auto [it, added] = commands_.try_emplace(command);
  // Only a new entry takes the default, so an earlier binding survives while label and owner are
  // replaced.
  if (added) it->second.binding = defaultBinding;
  it->second.label = std::move(label);
  it->second.owner = owner;
}

void KeyCommands::Store(frame::Tag command, KeyBinding binding) { commands_[command].binding = binding; }

std::optional<KeyBinding> KeyCommands::BindingOf(frame::Tag command) const {
  auto it = commands_.find(command);
  if (it == commands_.end()) return std::nullopt;
  return it->second.binding;
}

}  // namespace host::ui
