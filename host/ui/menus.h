// The host's menu bars: menus added by plug-ins, their items and check marks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/tags.h"

namespace host::ui {

struct MenuItem {
  frame::Tag tag;
  std::string text;
  bool checked = false;
};

struct Menu {
  frame::Tag bar;
  frame::Tag tag;
  std::string title;
  int owner;  // reference number of the plug-in that added it
  std::vector<MenuItem> items;
};

class Menus {
 public:
  // False when a menu with that tag already stands in that bar.
  bool AddMenu(frame::Tag bar, frame::Tag menu, std::string title, int owner);
  // False when the menu does not exist or already has the item.
  bool AddItem(frame::Tag bar, frame::Tag menu, frame::Tag item, std::string text);
  // False when the item does not exist.
  bool Check(frame::Tag bar, frame::Tag menu, frame::Tag item, bool marked);

  Menu* Find(frame::Tag bar, frame::Tag menu);
  Menu* FindByTitle(std::string_view title);
  MenuItem* FindItem(frame::Tag bar, frame::Tag menu, frame::Tag item);
  const std::vector<Menu>& All() const { return menus_; }

 private:
  std::vector<Menu> menus_;
};

}  // namespace host::ui
