/*
 * Keeps the open windows in a map keyed by tag, so a tag names at most one window.
 */
#include "host/ui/windows.h"

#include <utility>

namespace host::ui {

bool Windows::Open(OpenWindow window) {
  const frame::Tag tag = window.tag;
  // A window already under this tag stays as it was.
  return open_.try_emplace(tag, std::move(window)).second;
}

bool Windows::Close(frame::Tag tag) { return open_.erase(tag) != 0; }

const OpenWindow* Windows::Find(frame::Tag tag) const {
  auto it = open_.find(tag);
  return it == open_.end() ? nullptr : &it->second;
}

}  // namespace host::ui
