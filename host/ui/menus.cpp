/*
 * Keeps the menus in one list, each with its own items, and finds them by comparing tags in turn.
 * AddMenu must come before AddItem, and AddItem before Check, because a missing menu or item makes
 * them answer false and change nothing.
 */
#include "host/ui/menus.h"

#include <utility>

namespace host::ui {

bool Menus::AddMenu(frame::Tag bar, frame::Tag menu, std::string title, int owner) {
  if (Find(bar, menu) != nullptr) return false;
  menus_.push_back(Menu{bar, menu, std::move(title), owner, {}});
  return true;
}

bool Menus::AddItem(frame::Tag bar, frame::Tag menu, frame::Tag item, std::string text) {
  Menu* found = Find(bar, menu);
  if (found == nullptr || FindItem(bar, menu, item) != nullptr) return false;
  found->items.push_back(MenuItem{item, std::move(text), false});
  return true;
}

bool Menus::Check(frame::Tag bar, frame::Tag menu, frame::Tag item, bool marked) {
  MenuItem* found = FindItem(bar, menu, item);
  if (found == nullptr) return false;
  found->checked = marked;
  return true;
}

Menu* Menus::Find(frame::Tag bar, frame::Tag menu) {
  for (Menu& m : menus_) {
    // Bar and tag count together, so two bars may each have a menu with the same tag.
    if (m.bar == bar && m.tag == menu) return &m;
  }
  return nullptr;
}

Menu* Menus::FindByTitle(std::string_view title) {
  for (Menu& m : menus_) {
    // Titles need not be unique; the menu added first wins.
    if (m.title == title) return &m;
  }
  return nullptr;
}

MenuItem* Menus::FindItem(frame::Tag bar, frame::Tag menu, frame::Tag item) {
  Menu* found = Find(bar, menu);
  if (found == nullptr) return nullptr;
  for (MenuItem& i : found->items) {
    if (i.tag == item) return &i;
  }
  return nullptr;
}

}  // namespace host::ui
