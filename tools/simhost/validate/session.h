// One load of the plug-in libraries into a fresh host, in the validation
// world, and their instances: what every test drives. The host's breaches go
// to the findings, each with what the session was doing when it saw them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "frame/tags.h"
#include "host/host.h"
#include "tools/simhost/validate/plugin_tests.h"

namespace simhost::validate {

struct Pair {
  frame::Tag kind;
  frame::Tag type;
};

// The calendar second a test flies on, from its seed.
std::uint32_t CalendarFor(std::uint32_t seed);

// Parameters the host may hold for an instance, read from its text stream.
const std::vector<std::pair<frame::Tag, std::string>>& OddParameters();

class Session {
 public:
  // Loads every library of the setup, in its order, as simhost does.
  Session(const TestSetup& setup, Findings& findings, std::uint32_t calendarSecond);
  ~Session() { End(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Loaded() const { return !plugins_.empty() && plugins_.size() == setup_.pluginPaths.size(); }
  host::Host& Host() { return host_; }
  host::Plugin& Plugin() { return *plugins_.front(); }  // the first library's
  const host::Plugin& Plugin() const { return *plugins_.front(); }
  const std::vector<host::Plugin*>& Plugins() const { return plugins_; }
  const TestSetup& Setup() const { return setup_; }
  bool Broken() const { return findings_.total != 0; }

  // What the session is about to call, for a report of a crash or a hang.
  void Doing(const char* what);

  // The breaches since the last look, each saying when.
  template <class... Args>
  void Look(const char* format, Args... args) {
    if (host_.ledger.breaches.size() == seen_) return;
    char when[160];
    if constexpr (sizeof...(Args) == 0) {
      std::snprintf(when, sizeof when, "%s", format);
    } else {
      std::snprintf(when, sizeof when, format, args...);
    }
    Record(when);
  }

  void Start();

  // The pairs the first library registered; a window type registered under
  // `view` is asked for under `wind`, the kind the host opens windows with.
  std::vector<Pair> Requests() const { return RequestsOf(Plugin()); }
  static std::vector<Pair> RequestsOf(const host::Plugin& plugin);

  // The host's own way, for every library: create, start, the parameters.
  // Every instance gets the user's title as `user`; a plug-in without that
  // parameter declines it.
  void CreateAllAsTheHost();

  // One instance call at a time to the first library, for orders the host's
  // own creation does not take.
  frame::InstanceRecord* Create(Pair pair);
  void StartInstance(frame::InstanceRecord* record);
  void Parameter(frame::InstanceRecord* record, frame::Tag parameter, const std::string& text);
  void Parameter(host::Plugin& plugin, frame::InstanceRecord* record, frame::Tag parameter, const std::string& text);
  void Slice(frame::InstanceRecord* record, double seconds);
  void Destroy(frame::InstanceRecord* record);
  const std::vector<frame::InstanceRecord*>& Live() const { return live_; }

  // A frame: the host's step (its instances' time slices and DLLOnFrame),
  // then the time slices of the instances made one call at a time.
  void Frame(double seconds);

  // What a user can do with what the plug-ins put up: every command key,
  // every item of their menus, every control of their open windows.
  void UseEverything();
  std::vector<frame::Tag> Commands() const;
  std::vector<std::pair<std::string, std::string>> MenuItems() const;
  std::vector<std::pair<frame::Tag, frame::Tag>> Controls() const;
  void PressCommand(frame::Tag command);
  void Choose(const std::string& menu, const std::string& item);
  void Click(frame::Tag window, frame::Tag control);

  // Destroys what is left, kills and closes the libraries: the host's unload
  // sees every block and world object left behind.
  void End();

 private:
  void Record(const char* when);
  bool Owns(int referenceNumber) const;  // one of the session's libraries

  const TestSetup& setup_;
  Findings& findings_;
  host::Host host_;
  std::vector<host::Plugin*> plugins_;
  std::vector<frame::InstanceRecord*> live_;
  std::size_t seen_ = 0;
  bool ended_ = false;
  long hostFailsAt_ = 0;  // a frame the host throws in, for the validator's own tests
};

}  // namespace simhost::validate
