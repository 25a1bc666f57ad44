/*
 * Walks a scenario's timeline and refuses the first step that names something the offer lacks.
 * CheckTimeline makes a short-lived StepCheck for each step, and Run picks the check that fits the
 * step's action. A check returns in silence on a match and otherwise ends in Refuse, which throws,
 * so later steps are then not looked at. Names are compared exactly, case included.
 */
#include "tools/simhost/scenario/timeline_check.h"

#include <algorithm>
#include <string_view>

#include "tools/simhost/scenario/scenario_file.h"

namespace simhost::scenario {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
std::string TagText(frame::Tag tag) { return frame::TextOf(tag).chars; }

// `say` turns one entry into a std::string, and the entries are joined with commas: titles Map and
// Wind, quoted, give "Map", "Wind". An empty list reads "none", so a message never ends in a bare
// colon.
template <class List, class Say>
std::string Listed(const List& list, Say say) {
  if (list.empty()) return "none";
  std::string text;
  for (const auto& entry : list) text += (text.empty() ? "" : ", ") + say(entry);
  return text;
}

class StepCheck {
 public:
  StepCheck(const Scenario& scenario, const Offer& offer, const Step& step)
      : scenario_(scenario), offer_(offer), step_(step) {}

  void Run() const {
    using Action = Step::Action;
    switch (step_.action) {
      case Action::kMenu:
        Menu();
        break;
      case Action::kClick:
        Click();
        break;
      case Action::kKey:
        Key();
        break;
      case Action::kCommand:
        Command();
        break;
      case Action::kNone:
      case Action::kReset:
        break;
    }
  }

 private:
  // Never returns, and the checks count on it: Menu uses its iterator right after the test for
  // end(), and Click, Key and Command end in this call.
  [[noreturn]] void Refuse(std::string_view key, const std::string& problem) const {
    throw ScenarioError(scenario_.file.string() + ":" + std::to_string(step_.actionLine) + ": " + step_.where + "." +
                        std::string(key) + ": " + problem);
  }

  void Menu() const {
    const auto menu = std::find_if(offer_.menus.begin(), offer_.menus.end(),
                                   [&](const MenuOffer& m) { return m.title == step_.menuTitle; });
    if (menu == offer_.menus.end()) {
      Refuse("menu", "no menu " + Quoted(step_.menuTitle) + "; the add-on's menus: " +
                         Listed(offer_.menus, [](const MenuOffer& m) { return Quoted(m.title); }));
    }
    // `menu` is valid here, since Refuse has thrown otherwise. It is the first menu with the
    // title, so a second one of the same title is not searched.
    if (std::find(menu->items.begin(), menu->items.end(), step_.menuItem) == menu->items.end()) {
      Refuse("menu", "no item " + Quoted(step_.menuItem) + " in the menu " + Quoted(step_.menuTitle) +
                         "; its items: " + Listed(menu->items, Quoted));
    }
  }

  void Click() const {
    if (std::find(offer_.windows.begin(), offer_.windows.end(), step_.window) == offer_.windows.end()) {
      Refuse("click", "no window " + Quoted(TagText(step_.window)) + "; the add-on's windows: " +
                          Listed(offer_.windows, [](frame::Tag t) { return TagText(t); }));
    }
    // With a window file unread, a control missing from the lists proves nothing, so only the
    // window's tag is checked.
    if (!offer_.controlsKnown) return;
    // The offer does not say which file a window is built from, so a control found in any of them
    // will do.
    for (const WindowFileOffer& file : offer_.windowFiles) {
      for (const auto& [tag, label] : file.controls) {
        if (tag == step_.control) return;
      }
    }
    Refuse("click", "no control " + Quoted(TagText(step_.control)) + " in the host folder's window files; " +
                        Listed(offer_.windowFiles, [](const WindowFileOffer& f) {
                          return f.file + " holds " + Listed(f.controls, [](const auto& c) {
                                   return TagText(c.first) + " " + Quoted(c.second);
                                 });
                        }));
  }

  static std::string Binding(const CommandOffer& c) {
    return std::to_string(c.key) + " with modifiers " + std::to_string(c.modifiers) + " (" + TagText(c.tag) + " " +
           Quoted(c.label) + ")";
  }

  void Key() const {
    for (const CommandOffer& c : offer_.commands) {
      // Both halves of the binding must agree: key 5 with modifiers 0 does not match a command on
      // key 5 with modifiers 2.
      if (c.key == step_.key && c.modifiers == step_.modifiers) return;
    }
    Refuse("key", "no command is bound to key " + std::to_string(step_.key) + " with modifiers " +
                      std::to_string(step_.modifiers) + "; the add-on's keys: " + Listed(offer_.commands, Binding));
  }

  void Command() const {
    for (const CommandOffer& c : offer_.commands) {
      if (c.tag == step_.command) return;
    }
    Refuse("command", "unknown command " + Quoted(TagText(step_.command)) + "; the add-on's commands: " +
                          Listed(offer_.commands, [](const CommandOffer& c) {
                            return TagText(c.tag) + " " + Quoted(c.label);
                          }));
  }

  // Held by reference, so a StepCheck must not outlive the arguments it was made from;
  // CheckTimeline's temporary ends with its statement.
  const Scenario& scenario_;
  const Offer& offer_;
  const Step& step_;
};

}  // namespace

void CheckTimeline(const Scenario& scenario, const Offer& offer) {
  for (const Step& step : scenario.timeline) StepCheck(scenario, offer, step).Run();
}

}  // namespace simhost::scenario
