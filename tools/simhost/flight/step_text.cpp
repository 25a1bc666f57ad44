/*
 * Puts a timeline step into words, looking up its window, control or key in the host as it stands
 * at the time of the call. ActionText picks the wording by the step's action and leaves clicks to
 * ClickText and keys and commands to KeyText; PilotText needs the step alone. Names and labels
 * pass through Quoted first, and snprintf then cuts the result to the caller's buffer.
 */
#include "tools/simhost/flight/step_text.h"

#include <cstdio>

#include "frame/tags.h"
#include "tools/simhost/flight/key_name.h"
#include "tools/simhost/report/console_text.h"

namespace simhost::flight {
namespace {

using Action = scenario::Step::Action;

// A text of the scenario's or a plug-in's, quoted and escaped.
struct Quoted {
  // The text lands in the object's own array, so the Quoted has to live until the snprintf that
  // reads its chars has returned.
  explicit Quoted(std::string_view text) { report::ConsoleText(text, -1, chars); }
  char chars[96];
};

// The command a key is bound to, if any.
const host::ui::KeyCommand* CommandOn(const host::Host& host, std::int32_t key, std::int32_t modifiers) {
  // Searches by binding instead of by tag; of two commands on one binding, the first in the host's
  // order is returned.
  for (const auto& [tag, command] : host.keys.All()) {
    if (command.binding == host::ui::KeyBinding{key, modifiers}) return &command;
  }
  return nullptr;
}

// Falls back to the step's tags where labels are missing: both tags when the window is not open,
// the control's tag with the window's title when the definition lacks that control.
void ClickText(const scenario::Step& step, const host::Host& host, std::span<char> buffer) {
  const host::ui::OpenWindow* window = host.windows.Find(step.window);
  if (window == nullptr) {
    std::snprintf(buffer.data(), buffer.size(), "clicks %s in window %s, which is not open",
                  frame::TextOf(step.control).chars, frame::TextOf(step.window).chars);
    return;
  }
  const Quoted title(window->definition.title);
  for (const host::ui::WindowControl& control : window->definition.controls) {
    if (control.tag != step.control) continue;
    const Quoted label(control.label);
    std::snprintf(buffer.data(), buffer.size(), "clicks \"%s\" in window \"%s\"", label.chars, title.chars);
    return;
  }
  std::snprintf(buffer.data(), buffer.size(), "clicks %s in window \"%s\", which has no such control",
                frame::TextOf(step.control).chars, title.chars);
}

// A command step is first turned into its bound key, and the label is then looked up from that
// key, so a kCommand and a kKey step with the same key and modifiers read the same.
void KeyText(const scenario::Step& step, const host::Host& host, std::span<char> buffer) {
  std::int32_t key = step.key, modifiers = step.modifiers;
  if (step.action == Action::kCommand) {
    const std::optional<host::ui::KeyBinding> binding = host.keys.BindingOf(step.command);
    if (!binding) {
      std::snprintf(buffer.data(), buffer.size(), "presses the key for %s, a command no plug-in defined",
                    frame::TextOf(step.command).chars);
      return;
    }
    key = binding->key;
    modifiers = binding->modifiers;
  }
  const std::array<char, 48> name = KeyName(key, modifiers);
  const host::ui::KeyCommand* command = CommandOn(host, key, modifiers);
  // An empty label is treated like an unbound key, so no bare pair of quotes is printed.
  if (command == nullptr || command->label.empty()) {
    std::snprintf(buffer.data(), buffer.size(), "presses %s", name.data());
    return;
  }
  const Quoted label(command->label);
  std::snprintf(buffer.data(), buffer.size(), "presses %s, \"%s\"", name.data(), label.chars);
}

}  // namespace

const char* ActionText(const scenario::Step& step, const host::Host& host, std::span<char> buffer) {
  // This is the whole result for kNone; the buffer must hold at least one character.
  buffer[0] = '\0';
  switch (step.action) {
    case Action::kNone:
      break;
    case Action::kMenu: {
      const Quoted item(step.menuItem), title(step.menuTitle);
      std::snprintf(buffer.data(), buffer.size(), "chooses \"%s\" from \"%s\"", item.chars, title.chars);
      break;
    }
    case Action::kClick:
      ClickText(step, host, buffer);
      break;
    case Action::kKey:
    case Action::kCommand:
      KeyText(step, host, buffer);
      break;
    case Action::kReset:
      std::snprintf(buffer.data(), buffer.size(), "resets the flight");
      break;
  }
  return buffer.data();
}

const char* PilotText(const scenario::Step& step, std::span<char> buffer) {
  using Mode = scenario::PilotMode;
  // Modes with fixed wording set this and share the snprintf at the end; the two that print a
  // value of the step return from their own case.
  const char* text = "";
  switch (step.pilot) {
    case Mode::kUnchanged:
      break;
    case Mode::kHandsOff:
      text = "hands off the controls";
      break;
    case Mode::kStationKeeping: {
      const Quoted name(step.towName);
      std::snprintf(buffer.data(), buffer.size(), "keeps station behind %s", name.chars);
      return buffer.data();
    }
    case Mode::kGliding:
      text = "glides";
      break;
    case Mode::kThermals:
      text = "glides to the nearest thermal reported and circles in it";
      break;
    case Mode::kSoaring:
      if (step.soaring.macCreadyAuto) {
        std::snprintf(buffer.data(), buffer.size(), "soars, MacCready from the climbs, %.1f kt until the first",
                      step.soaring.macCreadyKnots);
      } else {
        std::snprintf(buffer.data(), buffer.size(), "soars, MacCready %.1f kt", step.soaring.macCreadyKnots);
      }
      return buffer.data();
  }
  std::snprintf(buffer.data(), buffer.size(), "%s", text);
  return buffer.data();
}

}  // namespace simhost::flight
