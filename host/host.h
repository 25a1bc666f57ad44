// The reference host: loads plug-in libraries, owns the world and the user
// interface, hands plug-ins the service table and calls them in the host's
// order:
//
//   1. per library: DLLGetSDKVersion, DLLInitPrivate, DLLInit (Load)
//   2. DLLOnStartup, DLLOnMenuSetup, DLLOnInitialize (Start)
//   3. per instance: DLLOnCreateInstance, DLLOnInstanceStart, DLLOnReadParameter
//      for each parameter (CreateInstance); DLLOnTimeSlice every frame;
//      DLLOnDestroyInstance last (DestroyInstance, Unload)
//   4. every frame after the time slices: DLLOnFrame; keys, menu and window
//      events and area events between frames
//   5. DLLKill, then the library is closed (Unload)
//
// Only callbacks a plug-in filled are called. One host exists at a time; the
// services find it through Host::Current().
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/callbacks.h"
#include "frame/records.h"
#include "host/alloc_meter.h"
#include "host/call_budget.h"
#include "host/faults.h"
#include "host/files/streams.h"
#include "host/ledger.h"
#include "host/loader.h"
#include "host/memory.h"
#include "host/time_meter.h"
#include "host/ui/keys.h"
#include "host/ui/menus.h"
#include "host/ui/status_line.h"
#include "host/ui/windows.h"
#include "host/world/world.h"

namespace host {

struct Instance {
  Plugin* plugin;
  frame::Tag kind;
  frame::Tag type;
  frame::InstanceRecord* record;
};

using Parameters = std::vector<std::pair<frame::Tag, std::string>>;

// The event a click on a window control reports.
inline constexpr frame::Tag kControlClicked = frame::MakeTag("clck");

class Host {
 public:
  // Plug-ins name their files relative to the host's folder, which becomes
  // the working directory.
  explicit Host(const std::string& hostFolder);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();  // unloads what is still loaded

  // Inline: every service call asks.
  static Host& Current() {
    if (current_ == nullptr) NoCurrentHost();
    return *current_;
  }
  static bool HasCurrent() { return current_ != nullptr; }

  // Opens the library and runs its start-up; null with `error` set when the
  // library cannot be opened or lacks an entry point.
  Plugin* Load(const std::string& libraryPath, std::string* error = nullptr);
  void Start();
  // Asks the plug-in that registered (kind, type) for an instance, starts it
  // and feeds it the parameters. Null when no instance was made.
  Instance* CreateInstance(frame::Tag kind, frame::Tag type, const Parameters& parameters = {});
  // Asks one plug-in directly, registered or not.
  Instance* RequestInstance(Plugin& plugin, frame::Tag kind, frame::Tag type, const Parameters& parameters = {});
  void DestroyInstance(Instance* instance);
  // Destroys every instance, kills and closes every library, and records a
  // breach for each block of memory or world object a plug-in left behind.
  void Unload();

  // One simulation frame of `seconds`.
  void Step(double seconds);

  // The user's actions. Each returns false when there was nothing to act on.
  bool PressKey(std::int32_t key, std::int32_t modifiers);
  bool PressCommand(frame::Tag command);  // the key bound to a command
  bool ChooseMenuItem(std::string_view menuTitle, std::string_view itemText);
  bool ClickControl(frame::Tag window, frame::Tag control);
  bool CloseWindowByUser(frame::Tag window) { return CloseWindow(window, false); }
  // Closes the window, gives its record back and tells its owner with `clos`,
  // after the current callback when `deferEvent`.
  bool CloseWindow(frame::Tag window, bool deferEvent);
  void Reset();  // DLLOnReset to every plug-in

  // Area events for the tiles around the user, as when entering a tile.
  void ReportAreasAroundUser();

  // For the services: the plug-in being called, or null between calls.
  Plugin* Caller() const { return callers_.empty() ? nullptr : callers_.back(); }
  // The callback or export being called ("DLLInit"), or null between calls.
  const char* CallerEntry() const;
  Plugin* PluginByReference(int referenceNumber);
  frame::InstanceRecord* NewInstanceRecord(Plugin& owner);
  bool IsLiveRecord(const frame::InstanceRecord* record) const { return records_.count(record) != 0; }
  // Runs after the current callback returns (a window's close event, say).
  void Defer(std::function<void()> event);
  // Registration is accepted only while the plug-in's DLLInit runs.
  void Register(int registrationHandle, frame::Tag kind, frame::Tag type);

  // Calls a plug-in callback with the host's bookkeeping around it.
  template <class Fn, class... Args>
  auto Call(Plugin& plugin, Fn callback, Args... args) {
    void (*entry)() = nullptr;
    if constexpr (std::is_pointer_v<Fn>) entry = reinterpret_cast<void (*)()>(callback);
    CallerScope scope(*this, plugin, entry);
    // An exception must not leave a plug-in: it is the plug-in's breach, not
    // a failure of the host, and the call answers as one that did nothing.
    try {
      return callback(args...);
    } catch (const std::exception& e) {
      ExceptionLeft(plugin, entry, e.what());
    } catch (...) {
      ExceptionLeft(plugin, entry, "not a std::exception");
    }
    using Result = decltype(callback(args...));
    if constexpr (!std::is_void_v<Result>) return Result{};
  }

  const std::vector<std::unique_ptr<Plugin>>& Plugins() const { return plugins_; }
  const std::vector<std::unique_ptr<Instance>>& Instances() const { return instances_; }
  double FrameSeconds() const { return frameSeconds_; }
  const std::string& Folder() const { return folder_; }

  // When set, runs a plug-in's DLLInit in place of the host's own call, so a
  // validator can wrap the table and the record in guard bytes; it leaves
  // what DLLInit wrote in plugin.callbackTable and plugin.info.
  std::function<int(Plugin& plugin)> initCall;

  Ledger ledger;
  Memory memory;
  world::World world;
  files::StreamTable streams;
  ui::KeyCommands keys;
  ui::Menus menus;
  ui::Windows windows;
  ui::StatusLine statusLine;
  std::string lastMessage;
  // Failures to inject at the services plug-ins must survive losing.
  FaultPlan faults;
  TimeMeter timeMeter;    // off unless enabled
  CallBudget callBudget;  // off unless enabled

 private:
  class CallerScope {
   public:
    CallerScope(Host& host, Plugin& plugin, void (*entry)());
    ~CallerScope();
    void CheckBudget();
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;

   private:
    Host& host_;
    Plugin& plugin_;
    void (*entry_)();
    void (*outerEntry_)();
    CallBudget::Mark start_;
    meter::PluginCode pluginCode_;
  };
  void DrainDeferred();
  void ExceptionLeft(Plugin& plugin, void (*entry)(), const char* what);
  void ReleaseRecord(frame::InstanceRecord* record);
  void DeliverInterfaceEvent(Plugin& plugin, frame::Tag window, frame::Tag control, frame::Tag event, frame::Tag item);

  [[noreturn]] static void NoCurrentHost();
  static inline Host* current_ = nullptr;

  std::string folder_;
  std::filesystem::path previousFolder_;  // a path already, so going back allocates nothing
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<std::unique_ptr<Instance>> instances_;
  std::map<const frame::InstanceRecord*, std::pair<int, std::unique_ptr<frame::InstanceRecord>>> records_;
  std::vector<Plugin*> callers_;
  void (*callerEntry_)() = nullptr;  // the innermost caller's
  std::deque<std::function<void()>> deferred_;
  double frameSeconds_ = 0.0;
  std::optional<world::TileKey> userTile_;
  int nextReference_ = 1;
  bool draining_ = false;
  Plugin* initialising_ = nullptr;  // the plug-in whose DLLInit runs
};

}  // namespace host
