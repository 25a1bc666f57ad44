// Key commands: a tag with a label and a binding (key, modifiers). The user's
// stored bindings win over a command's default.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "frame/tags.h"

namespace host::ui {

struct KeyBinding {
  std::int32_t key = 0;
  std::int32_t modifiers = 0;
  bool operator==(const KeyBinding&) const = default;
};

struct KeyCommand {
  std::string label;
  KeyBinding binding;
  int owner = 0;  // reference number of the plug-in that defined it; 0 for a stored binding
};

class KeyCommands {
 public:
  // Defines the command; a binding already stored for it is kept.
  void Define(frame::Tag command, std::string label, KeyBinding defaultBinding, int owner);
  // A binding the user stored, as a host keeps them between sessions.
  void Store(frame::Tag command, KeyBinding binding);
  std::optional<KeyBinding> BindingOf(frame::Tag command) const;
  const std::map<frame::Tag, KeyCommand>& All() const { return commands_; }

 private:
  std::map<frame::Tag, KeyCommand> commands_;
};

}  // namespace host::ui
