// A plug-in library as the host holds it: the opened shared library, its five
// entry points, the callback table and info record it filled.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/callbacks.h"
#include "frame/records.h"

namespace host {

struct Plugin {
  std::string path;
  void* library = nullptr;
  int referenceNumber = 0;

  frame::GetSdkVersionFn getSdkVersion = nullptr;
  frame::InitPrivateFn initPrivate = nullptr;
  frame::GetReferenceNumberFn getReferenceNumber = nullptr;
  frame::InitFn init = nullptr;
  frame::KillFn kill = nullptr;

  // Handed to DLLInit cleared, so a filled slot is a non-null one.
  std::array<void (*)(), frame::kCallbackTableSlots> callbackTable{};
  frame::Callbacks callbacks;  // typed copies of the filled slots
  frame::InfoRecord info{};
  std::vector<frame::TypePair> registered;
  bool initialised = false;
  std::uint32_t calledOnce = 0;  // one bit an entry, for the host's callback budget

  std::string Name() const;  // the display name, or the file name before DLLInit
};

// Opens the library with immediate binding and finds the five entry points
// by name. Null, with a message naming what is missing, on failure.
std::unique_ptr<Plugin> OpenPlugin(const std::string& path, std::string* error);
void ClosePlugin(Plugin& plugin);

// Reads the filled slots into typed callbacks; returns the numbers of slots
// that were written but belong to no callback.
std::vector<int> ReadCallbackTable(Plugin& plugin);

}  // namespace host
