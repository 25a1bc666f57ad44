/*
 * Opens a plug-in library, finds its entry points by name and later turns the table its DLLInit
 * filled into typed callbacks. OpenPlugin yields a Plugin only when all the required entry points
 * are there; ReadCallbackTable is for after DLLInit, and ClosePlugin comes last, since the
 * pointers lead into the library.
 */
#include "host/loader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/platform/library.h"

namespace host {
namespace {

// The type of `out` decides the cast, and nothing checks it against the library's function. A name
// not found is added to `missing` and leaves *out as it was.
template <class Fn>
bool Find(void* library, const char* name, Fn* out, std::string* missing) {
  void* symbol = platform::LibrarySymbol(library, name);
  if (symbol == nullptr) {
    if (!missing->empty()) *missing += ", ";
    *missing += name;
    return false;
  }
  *out = reinterpret_cast<Fn>(symbol);
  return true;
}

template <class Fn>
void Read(const Plugin& plugin, frame::CallbackSlot slot, Fn* out) {
  *out = reinterpret_cast<Fn>(plugin.callbackTable[static_cast<std::size_t>(slot)]);
}

}  // namespace

// The display name is measured with a limit, because a plug-in may fill the whole array and leave
// no NUL. Until DLLInit has run, or when the name is empty, the library's file name serves.
std::string Plugin::Name() const {
  if (initialised && info.displayName[0] != '\0') {
    return std::string(info.displayName, strnlen(info.displayName, sizeof info.displayName));
  }
  return std::filesystem::path(path).filename().string();
}

std::unique_ptr<Plugin> OpenPlugin(const std::string& path, std::string* error) {
  std::string why;
  void* library = platform::OpenLibrary(path, &why);
  if (library == nullptr) {
    if (error != nullptr) *error = "cannot open plug-in " + path + ": " + why;
    return nullptr;
  }
  auto plugin = std::make_unique<Plugin>();
  plugin->path = path;
  plugin->library = library;
  std::string missing;
  // Joined with &= and not &&, so every lookup runs and the error names all that is absent:
  // "DLLInit, DLLKill", say, not just the first.
  bool complete = Find(library, "DLLGetSDKVersion", &plugin->getSdkVersion, &missing);
  complete &= Find(library, "DLLInitPrivate", &plugin->initPrivate, &missing);
  complete &= Find(library, "DLLGetReferenceNumber", &plugin->getReferenceNumber, &missing);
  complete &= Find(library, "DLLInit", &plugin->init, &missing);
  complete &= Find(library, "DLLKill", &plugin->kill, &missing);
  if (!complete) {
    if (error != nullptr) *error = "plug-in " + path + " does not export " + missing;
    platform::CloseLibrary(library);
    return nullptr;
  }
  return plugin;
}

// Clearing the handle makes a second call harmless and lets Unload skip a plug-in already closed.
void ClosePlugin(Plugin& plugin) {
  if (plugin.library != nullptr) platform::CloseLibrary(plugin.library);
  plugin.library = nullptr;
}

// An empty slot becomes a null callback, which the host tests for before calling.
std::vector<int> ReadCallbackTable(Plugin& plugin) {
  using frame::CallbackSlot;
  frame::Callbacks& c = plugin.callbacks;
  Read(plugin, CallbackSlot::OnStartup, &c.onStartup);
  Read(plugin, CallbackSlot::OnReset, &c.onReset);
  Read(plugin, CallbackSlot::OnDestroyInstance, &c.onDestroyInstance);
  Read(plugin, CallbackSlot::OnCreateInstance, &c.onCreateInstance);
  Read(plugin, CallbackSlot::OnInitialize, &c.onInitialize);
  Read(plugin, CallbackSlot::OnFrame, &c.onFrame);
  Read(plugin, CallbackSlot::OnReadParameter, &c.onReadParameter);
  Read(plugin, CallbackSlot::OnInstanceStart, &c.onInstanceStart);
  Read(plugin, CallbackSlot::OnTimeSlice, &c.onTimeSlice);
  Read(plugin, CallbackSlot::OnInterfaceEvent, &c.onInterfaceEvent);
  Read(plugin, CallbackSlot::OnAreaEvent, &c.onAreaEvent);
  Read(plugin, CallbackSlot::OnKey, &c.onKey);
  Read(plugin, CallbackSlot::OnMenuSetup, &c.onMenuSetup);

  std::vector<int> strays;
  // Collects, in ascending order, the filled slots that match no known callback; Load reports each
  // as a breach.
  for (int s = 0; s < frame::kCallbackTableSlots; ++s) {
    const bool known = std::any_of(std::begin(frame::kCallbackSlots), std::end(frame::kCallbackSlots),
                                   [s](frame::CallbackSlot k) { return static_cast<int>(k) == s; });
    if (!known && plugin.callbackTable[static_cast<std::size_t>(s)] != nullptr) strays.push_back(s);
  }
  return strays;
}

}  // namespace host
