// Open windows, each built from a window definition file.
#pragma once

#include <map>
#include <string>

#include "frame/records.h"
#include "host/ui/window_definition.h"

namespace host::ui {

struct OpenWindow {
  frame::Tag tag;
  std::string file;
  WindowDefinition definition;
  frame::InstanceRecord* record;
  int owner;  // reference number of the plug-in that opened it
};

class Windows {
 public:
  // False when a window with that tag is open already.
  bool Open(OpenWindow window);
  // False when it was not open.
  bool Close(frame::Tag tag);
  bool IsOpen(frame::Tag tag) const { return open_.count(tag) != 0; }
  const OpenWindow* Find(frame::Tag tag) const;
  const std::map<frame::Tag, OpenWindow>& All() const { return open_; }

 private:
  std::map<frame::Tag, OpenWindow> open_;
};

}  // namespace host::ui
