#include "tools/simhost/validate/plugin_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "frame/callbacks.h"
#include "frame/tags.h"
#include "host/host.h"
#include "tools/simhost/flight/calendar.h"
#include "tools/simhost/flight/world_builder.h"

namespace simhost::validate {

void Findings::Add(std::string text) {
  ++total;
  if (first.size() < kKept) first.push_back(std::move(text));
}

namespace {

Progress* gProgress = nullptr;

}  // namespace

void ReportProgressIn(Progress* progress) { gProgress = progress; }

namespace {

using frame::InstanceRecord;
using frame::Tag;
using namespace frame::tag;

// A generator whose draws come from its raw output only, so a seed replays
// the same test on every platform.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : state_(seed) {}
  std::uint64_t Next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  bool Chance(double p) { return Unit() < p; }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  double Uniform(double low, double high) { return low + (high - low) * Unit(); }
  std::int32_t AnyInt() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Next())); }
  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& from) {
    return from[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Fills the callback table with this before DLLInit, and guards it and the
// info record on either side with it, so any byte DLLInit writes there shows.
constexpr unsigned char kCanary = 0xa5;
constexpr std::size_t kGuardBytes = 128;
// The host promises an info record of at least 644 bytes; past them is an overrun.
constexpr std::size_t kInfoBytes = sizeof(frame::InfoRecord);
constexpr std::size_t kInfoSlack = 256;
constexpr std::size_t kEntryBytes = sizeof(void (*)());
constexpr std::size_t kTableBytes = frame::kCallbackTableSlots * kEntryBytes;

bool IsCallbackSlot(int s) {
  return std::any_of(std::begin(frame::kCallbackSlots), std::end(frame::kCallbackSlots),
                     [s](frame::CallbackSlot k) { return static_cast<int>(k) == s; });
}

// The first byte in [from, to) that is not the canary, or -1.
long FirstWritten(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != kCanary) return static_cast<long>(i);
  }
  return -1;
}

// DLLInit with the table and the record in guarded buffers. What it wrote in
// the table's slots goes to the host as if DLLInit had written the host's own
// table (a slot left alone stays null); writes outside them are breaches.
int GuardedInit(host::Host& h, host::Plugin& p) {
  std::vector<unsigned char> table(kGuardBytes + kTableBytes + kGuardBytes, kCanary);
  std::vector<unsigned char> info(kGuardBytes + kInfoBytes + kInfoSlack, kCanary);
  unsigned char* tableStart = table.data() + kGuardBytes;
  unsigned char* infoStart = info.data() + kGuardBytes;
  // The record itself comes cleared, as the host hands it: texts a plug-in
  // leaves alone read empty.
  std::memset(infoStart, 0, kInfoBytes);
  const int answer =
      h.Call(p, p.init, static_cast<void*>(tableStart), static_cast<void*>(infoStart), p.referenceNumber);

  char text[200];
  auto breach = [&](const char* what, long at) {
    std::snprintf(text, sizeof text, "DLLInit wrote %s (byte %ld from its start)", what, at);
    h.ledger.Breach(std::filesystem::path(p.path).filename().string() + ": " + text);
  };
  if (long at = FirstWritten(table, 0, kGuardBytes); at >= 0) {
    breach("before the callback table", at - static_cast<long>(kGuardBytes));
  }
  if (long at = FirstWritten(table, kGuardBytes + kTableBytes, table.size()); at >= 0) {
    breach("past the end of the callback table", at - static_cast<long>(kGuardBytes));
  }
  if (long at = FirstWritten(info, 0, kGuardBytes); at >= 0) {
    breach("before the info record", at - static_cast<long>(kGuardBytes));
  }
  if (long at = FirstWritten(info, kGuardBytes + kInfoBytes, info.size()); at >= 0) {
    breach("past the 644 bytes of the info record", at - static_cast<long>(kGuardBytes));
  }

  const std::vector<unsigned char> untouched(kEntryBytes, kCanary);
  for (int s = 0; s < frame::kCallbackTableSlots; ++s) {
    const unsigned char* slot = tableStart + static_cast<std::size_t>(s) * kEntryBytes;
    void (*entry)() = nullptr;
    const bool written = std::memcmp(slot, untouched.data(), kEntryBytes) != 0;
    if (written) std::memcpy(&entry, slot, kEntryBytes);
    // The host names a stray non-null slot itself. A null written anywhere
    // would pass unseen in a cleared table, yet a slot a plug-in does not fill
    // must keep what the host put there.
    if (written && entry == nullptr) {
      std::snprintf(text, sizeof text, "DLLInit wrote a null into callback slot %d (byte 0x%x)%s", s, s * 4,
                    IsCallbackSlot(s) ? "" : ", which belongs to no callback");
      h.ledger.Breach(std::filesystem::path(p.path).filename().string() + ": " + text);
    }
    p.callbackTable[static_cast<std::size_t>(s)] = entry;
  }

  std::memcpy(&p.info, infoStart, kInfoBytes);
  static constexpr std::array<const char*, 5> kTexts = {"display name", "maker text", "author text", "version text",
                                                        "contact text"};
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    const unsigned char* field = infoStart + 128 * i;
    if (std::memchr(field, 0, 128) == nullptr) {
      std::snprintf(text, sizeof text, "DLLInit left the %s of the info record without its terminating NUL", kTexts[i]);
      h.ledger.Breach(std::filesystem::path(p.path).filename().string() + ": " + text);
      // Names the host prints come from the record; keep them readable.
      p.info.displayName[127] = '\0';
    }
  }
  return answer;
}

struct Pair {
  Tag kind;
  Tag type;
};

// One load of the library into a fresh host, in the validation world, and
// its instances; the host's breaches go to the findings, each with what the
// session was doing when it saw them.
class Session {
 public:
  Session(const TestSetup& setup, Findings& findings, std::uint32_t calendarSecond)
      : setup_(setup), findings_(findings), host_(setup.hostFolder.string()) {
    flight::FixCalendar(calendarSecond);
    flight::BuildWorld(*setup.world, host_.world);
    host_.initCall = [this](host::Plugin& p) { return GuardedInit(host_, p); };
    std::string error;
    Doing("loading");
    plugin_ = host_.Load(setup.pluginPath, &error);
    if (plugin_ == nullptr) findings_.Add("cannot load: " + error);
    Look("loading (DLLGetSDKVersion, DLLInitPrivate, DLLInit)");
  }
  ~Session() { End(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Loaded() const { return plugin_ != nullptr; }
  host::Host& Host() { return host_; }
  host::Plugin& Plugin() { return *plugin_; }
  const TestSetup& Setup() const { return setup_; }
  bool Broken() const { return findings_.total != 0; }

  // What the session is about to call, for a report of a crash or a hang.
  void Doing(const char* what) {
    if (gProgress == nullptr) return;
    gProgress->frame = host_.ledger.frame;
    std::snprintf(gProgress->doing, sizeof gProgress->doing, "%s", what);
  }

  // The breaches since the last look, each saying when.
  template <class... Args>
  void Look(const char* format, Args... args) {
    auto& breaches = host_.ledger.breaches;
    if (breaches.size() == seen_) return;
    char when[160];
    if constexpr (sizeof...(Args) == 0) {
      std::snprintf(when, sizeof when, "%s", format);
    } else {
      std::snprintf(when, sizeof when, format, args...);
    }
    for (std::size_t i = seen_; i < breaches.size(); ++i) {
      findings_.Add("frame " + std::to_string(host_.ledger.frame) + ", " + when + ": " + breaches[i]);
    }
    seen_ = breaches.size();
  }

  void Start() {
    Doing("the start-up callbacks");
    host_.Start();
    Look("DLLOnStartup, DLLOnMenuSetup, DLLOnInitialize");
  }

  // The pairs the plug-in registered; a window type registered under `view`
  // is asked for under `wind`, the kind the host opens windows with.
  std::vector<Pair> Requests() const {
    std::vector<Pair> pairs;
    for (const frame::TypePair& r : plugin_->registered) {
      pairs.push_back({r.kind, r.type});
      if (r.kind == view) pairs.push_back({wind, r.type});
    }
    return pairs;
  }

  // The host's own way: create, start, the parameters. Every instance gets
  // the user's title as `user`; a plug-in without that parameter declines it.
  void CreateAllAsTheHost() {
    for (const Pair& pair : Requests()) {
      Doing("the host creating an instance");
      host_.RequestInstance(*plugin_, pair.kind, pair.type, {{user, setup_.world->user.title}});
      Look("creating %s %s", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
    }
  }

  // One instance call at a time, for orders the host's own creation does not take.
  InstanceRecord* Create(Pair pair) {
    if (!plugin_->callbacks.onCreateInstance) return nullptr;
    InstanceRecord* record = nullptr;
    Doing("DLLOnCreateInstance");
    host_.Call(*plugin_, plugin_->callbacks.onCreateInstance, pair.kind, pair.type, &record);
    if (record != nullptr && !host_.IsLiveRecord(record)) {
      host_.ledger.Breach(plugin_->Name() +
                          ": DLLOnCreateInstance handed back a record HostNewInstanceRecord did not give it");
      record = nullptr;
    }
    if (record != nullptr) live_.push_back(record);
    Look("DLLOnCreateInstance %s %s", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
    return record;
  }
  void StartInstance(InstanceRecord* record) {
    Doing("DLLOnInstanceStart");
    if (plugin_->callbacks.onInstanceStart) host_.Call(*plugin_, plugin_->callbacks.onInstanceStart, record);
    Look("DLLOnInstanceStart");
  }
  void Parameter(InstanceRecord* record, Tag parameter, const std::string& text) {
    if (!plugin_->callbacks.onReadParameter) return;
    frame::StreamRecord stream{};
    std::snprintf(stream.path, sizeof stream.path, "parameter %s", frame::TextOf(parameter).chars);
    std::snprintf(stream.mode, sizeof stream.mode, "rt");
    host_.streams.OpenText(&stream, '"' + text + '"');
    Doing("DLLOnReadParameter");
    host_.Call(*plugin_, plugin_->callbacks.onReadParameter, record, &stream, parameter);
    host_.streams.Close(&stream);
    Look("DLLOnReadParameter %s (%zu characters)", frame::TextOf(parameter).chars, text.size());
  }
  void Slice(InstanceRecord* record, double seconds) {
    Doing("DLLOnTimeSlice");
    if (plugin_->callbacks.onTimeSlice) {
      host_.Call(*plugin_, plugin_->callbacks.onTimeSlice, record, static_cast<float>(seconds));
    }
    Look("DLLOnTimeSlice of %g s", seconds);
  }
  void Destroy(InstanceRecord* record) {
    live_.erase(std::remove(live_.begin(), live_.end(), record), live_.end());
    Doing("DLLOnDestroyInstance");
    if (plugin_->callbacks.onDestroyInstance) host_.Call(*plugin_, plugin_->callbacks.onDestroyInstance, record);
    Look("DLLOnDestroyInstance");
  }
  const std::vector<InstanceRecord*>& Live() const { return live_; }

  // A frame: the host's step (its instances' time slices and DLLOnFrame),
  // then the time slices of the instances made one call at a time.
  void Frame(double seconds) {
    Doing("a frame: area events, time slices, DLLOnFrame");
    if (gProgress != nullptr) ++gProgress->frame;  // the host counts it as it steps
    host_.Step(seconds);
    Look("a frame of %g s", seconds);
    for (InstanceRecord* record : live_) Slice(record, seconds);
    flight::SetCalendarElapsed(host_.ledger.simSeconds);
    // Long runs keep nothing they do not look at.
    host_.ledger.messages.clear();
    host_.ledger.statusTexts.clear();
    host_.ledger.shownMessages.clear();
    host_.ledger.reportedCommands.clear();
    host_.ledger.weatherChanges.clear();
  }

  // What a user can do with what the plug-in put up: every command key,
  // every item of its menus, every control of its open windows.
  void UseEverything() {
    for (const auto& [command, defined] : host_.keys.All()) {
      if (defined.owner != plugin_->referenceNumber) continue;
      Doing("a key press of one of its commands");
      host_.PressCommand(command);
      Look("pressing the key of command %s", frame::TextOf(command).chars);
    }
    for (const auto& [menu, item] : MenuItems()) {
      Doing("a choice from its menu");
      host_.ChooseMenuItem(menu, item);
      Look("choosing \"%s\" in \"%s\"", item.c_str(), menu.c_str());
    }
    for (const auto& [window, control] : Controls()) {
      Doing("a click in its window");
      host_.ClickControl(window, control);
      Look("clicking %s in window %s", frame::TextOf(control).chars, frame::TextOf(window).chars);
    }
  }

  std::vector<std::pair<std::string, std::string>> MenuItems() const {
    std::vector<std::pair<std::string, std::string>> items;
    for (const host::ui::Menu& menu : host_.menus.All()) {
      if (menu.owner != plugin_->referenceNumber) continue;
      for (const host::ui::MenuItem& item : menu.items) items.emplace_back(menu.title, item.text);
    }
    return items;
  }
  std::vector<std::pair<Tag, Tag>> Controls() const {
    std::vector<std::pair<Tag, Tag>> controls;
    for (const auto& [tag, window] : host_.windows.All()) {
      if (window.owner != plugin_->referenceNumber) continue;
      for (const host::ui::WindowControl& c : window.definition.controls) controls.emplace_back(tag, c.tag);
    }
    return controls;
  }

  // Destroys what is left, kills and closes the library: the host's unload
  // sees every block and world object left behind.
  void End() {
    if (ended_) return;
    ended_ = true;
    if (plugin_ != nullptr) {
      while (!live_.empty()) Destroy(live_.back());
    }
    Doing("unloading: DLLOnDestroyInstance, DLLKill");
    host_.Unload();
    Look("unloading (DLLOnDestroyInstance, DLLKill)");
  }

 private:
  const TestSetup& setup_;
  Findings& findings_;
  host::Host host_;
  host::Plugin* plugin_ = nullptr;
  std::vector<InstanceRecord*> live_;
  std::size_t seen_ = 0;
  bool ended_ = false;
};

std::uint32_t CalendarFor(std::uint32_t seed) { return 1000000000u + seed % 100000000u; }

// What one load of the library shows the host, to compare loads by.
struct LoadPrint {
  std::vector<std::pair<Tag, Tag>> registered;
  std::vector<int> filledSlots;
  std::string info;
  bool operator==(const LoadPrint&) const = default;
};

LoadPrint PrintOf(const host::Plugin& p) {
  LoadPrint print;
  for (const frame::TypePair& r : p.registered) print.registered.emplace_back(r.kind, r.type);
  for (int s = 0; s < frame::kCallbackTableSlots; ++s) {
    if (p.callbackTable[static_cast<std::size_t>(s)] != nullptr) print.filledSlots.push_back(s);
  }
  print.info.assign(reinterpret_cast<const char*>(&p.info), sizeof p.info);
  return print;
}

// Loaded and unloaded again and again, each time through the whole life of
// its instances: every load must look like the first, and leave nothing.
void LoadCycles(const TestSetup& setup, Findings& findings) {
  std::optional<LoadPrint> first;
  for (int cycle = 1; cycle <= setup.cycles && findings.total == 0; ++cycle) {
    Session s(setup, findings, CalendarFor(setup.seed) + static_cast<std::uint32_t>(cycle));
    if (!s.Loaded()) return;
    const LoadPrint print = PrintOf(s.Plugin());
    if (!first) {
      first = print;
    } else if (!(print == *first)) {
      const char* what = print.registered != first->registered     ? "registered other types"
                         : print.filledSlots != first->filledSlots ? "filled other callback slots"
                                                                   : "filled the info record otherwise";
      findings.Add("load " + std::to_string(cycle) + ": DLLInit " + what + " than on the first load");
    }
    s.Start();
    s.CreateAllAsTheHost();
    for (int f = 0; f < 3; ++f) s.Frame(1.0 / 60.0);
    s.End();
    if (findings.total != 0)
      findings.Add("(on load " + std::to_string(cycle) + " of " + std::to_string(setup.cycles) + ")");
  }
}

// The start-up with the table and record guarded, then a short life; the
// exports answer the same at any time.
void Init(const TestSetup& setup, Findings& findings) {
  Session s(setup, findings, CalendarFor(setup.seed));
  if (!s.Loaded()) return;
  host::Host& h = s.Host();
  host::Plugin& p = s.Plugin();
  s.Start();
  s.CreateAllAsTheHost();
  for (int f = 0; f < 10; ++f) s.Frame(1.0 / 60.0);
  if (const int version = h.Call(p, p.getSdkVersion); version != frame::kSdkVersion) {
    findings.Add("DLLGetSDKVersion answered " + std::to_string(version) + " after DLLInit, not 200");
  }
  if (h.Call(p, p.getReferenceNumber) != p.referenceNumber) {
    findings.Add("DLLGetReferenceNumber no longer answers the number DLLInitPrivate gave");
  }
  s.Look("calling DLLGetSDKVersion and DLLGetReferenceNumber after DLLInit");
}

// Parameters the host may hold for an instance, read from its text stream.
const std::vector<std::pair<Tag, std::string>>& OddParameters() {
  static const std::vector<std::pair<Tag, std::string>> kOdd = {
      {user, ""},
      {user, std::string(300, 'W')},
      {user, "two\nlines"},
      {user, "\xff\xfe\x01 bytes"},
      {user, "Glider"},
      {0, "nothing"},
      {0xffffffffu, "all ones"},
      {frame::MakeTag("zzzz"), "unknown"},
  };
  return kOdd;
}

// Instance creation and destruction in the orders the host may use: any
// number of starts, time slices and parameters after creation, destruction
// last. Each order runs on a fresh load, once with the start-up callbacks
// (and the user using what they put up) and once without them.
void InstanceOrders(const TestSetup& setup, Findings& findings) {
  using Order = std::function<void(Session&, Pair, bool started)>;
  constexpr double kFrame = 1.0 / 60.0;
  const std::vector<std::pair<const char*, Order>> orders = {
      {"time slices before DLLOnInstanceStart",
       [&](Session& s, Pair pair, bool) {
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         for (int i = 0; i < 3; ++i) s.Slice(r, kFrame);
         s.StartInstance(r);
         for (int i = 0; i < 3; ++i) s.Frame(kFrame);
         s.Destroy(r);
       }},
      {"DLLOnInstanceStart again and again",
       [&](Session& s, Pair pair, bool started) {
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         for (int i = 0; i < 3; ++i) s.StartInstance(r);
         s.Parameter(r, user, s.Setup().world->user.title);
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         if (started) s.UseEverything();
         s.StartInstance(r);
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         s.Destroy(r);
       }},
      {"destroyed and created again",
       [&](Session& s, Pair pair, bool started) {
         for (int cycle = 0; cycle < 5; ++cycle) {
           InstanceRecord* r = s.Create(pair);
           if (r == nullptr) return;
           s.StartInstance(r);
           s.Parameter(r, user, s.Setup().world->user.title);
           for (int i = 0; i < 3; ++i) s.Frame(kFrame);
           if (started) s.UseEverything();
           for (int i = 0; i < cycle; ++i) s.Frame(kFrame);
           s.Destroy(r);
           s.Frame(kFrame);
         }
       }},
      {"destroyed without a frame",
       [&](Session& s, Pair pair, bool) {
         if (InstanceRecord* r = s.Create(pair)) s.Destroy(r);
         if (InstanceRecord* r = s.Create(pair)) {
           s.StartInstance(r);
           s.Destroy(r);
         }
       }},
      {"odd parameters",
       [&](Session& s, Pair pair, bool) {
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         s.Parameter(r, user, "before the start");
         s.StartInstance(r);
         for (const auto& [tag, text] : OddParameters()) {
           s.Parameter(r, tag, text);
           s.Frame(kFrame);
         }
         s.Destroy(r);
       }},
      {"frames and events with no instance",
       [&](Session& s, Pair pair, bool started) {
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         if (started) s.UseEverything();
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         s.StartInstance(r);
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         s.Destroy(r);
         if (started) s.UseEverything();
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
       }},
  };

  for (const bool started : {true, false}) {
    for (const auto& [name, order] : orders) {
      std::vector<Pair> pairs;
      {
        // Which pairs there are is known only after a load.
        Session probe(setup, findings, CalendarFor(setup.seed));
        if (!probe.Loaded()) return;
        pairs = probe.Requests();
      }
      if (findings.total != 0) return;
      for (const Pair& pair : pairs) {
        Session s(setup, findings, CalendarFor(setup.seed));
        if (!s.Loaded()) return;
        if (started) s.Start();
        order(s, pair, started);
        s.End();
        if (findings.total != 0) {
          findings.Add(std::string("(order: ") + name + ", " + frame::TextOf(pair.kind).chars + " " +
                       frame::TextOf(pair.type).chars +
                       (started ? ", after the start-up callbacks)" : ", with no start-up callbacks)"));
          return;
        }
      }
    }
    // Every pair at once, destroyed in the order made and the other way round.
    Session s(setup, findings, CalendarFor(setup.seed));
    if (!s.Loaded()) return;
    if (started) s.Start();
    for (const bool reverse : {false, true}) {
      for (const Pair& pair : s.Requests()) s.Create(pair);
      std::vector<InstanceRecord*> made = s.Live();
      for (InstanceRecord* r : made) s.StartInstance(r);
      for (int i = 0; i < 5; ++i) s.Frame(kFrame);
      if (started) s.UseEverything();
      if (reverse) std::reverse(made.begin(), made.end());
      for (InstanceRecord* r : made) {
        s.Destroy(r);
        s.Frame(kFrame);
      }
    }
    s.End();
    if (findings.total != 0) {
      findings.Add(std::string("(order: every instance at once") +
                   (started ? ", after the start-up callbacks)" : ", with no start-up callbacks)"));
      return;
    }
  }
}

// A frame's duration: mostly ordinary, sometimes one no host should send
// twice but may send once (a pause, a stall, a clock stepped back).
double StormFrameSeconds(Draws& d) {
  static constexpr std::array<double, 10> kOdd = {0.0, 1e-9, -1e-9, -1.0 / 60.0, -1.0, 1.0, 30.0, 1e6, -1e6, 3600.0};
  if (d.Chance(0.97)) return 1.0 / 60.0 * d.Uniform(0.5, 1.5);
  return d.Pick(kOdd);
}

double Coordinate(Draws& d, double around) {
  switch (d.Below(4)) {
    case 0:
      return around + d.Uniform(-200.0, 200.0);  // within a few tiles
    case 1:
      return around + d.Uniform(-2e4, 2e4);  // a few hundred miles
    case 2:
      return d.Uniform(-1e7, 1e7);  // anywhere, and beyond the earth
    default:
      return (d.Chance(0.5) ? -1.0 : 1.0) * std::pow(10.0, d.Uniform(0.0, 300.0));  // huge but finite
  }
}

// The user's aircraft somewhere: on the ground by the airport, in the air
// near it or far away.
void MoveUser(host::Host& h, const scenario::Scenario& world, Draws& d) {
  host::world::WorldObject& u = h.world.objects.User();
  const frame::Position home = world.user.position;
  switch (d.Below(4)) {
    case 0:
      u.position = home;
      break;
    case 1:
      u.position.x = home.x + d.Uniform(-300.0, 300.0);
      u.position.y = home.y + d.Uniform(-300.0, 300.0);
      u.position.altitude = h.world.GroundFeet(u.position) + world.user.restHeightFeet;
      break;
    case 2:
      u.position.x = home.x + d.Uniform(-3000.0, 3000.0);
      u.position.y = home.y + d.Uniform(-3000.0, 3000.0);
      u.position.altitude = h.world.GroundFeet(u.position) + d.Uniform(1.0, 20000.0);
      break;
    default:
      u.position.x = d.Uniform(-1e6, 1e6);
      u.position.y = d.Uniform(-1e6, 1e6);
      u.position.altitude = d.Uniform(-1000.0, 60000.0);
      break;
  }
  u.orientation =
      frame::Orientation{d.Uniform(-0.5, 0.5), d.Uniform(0.0, 2.0 * std::numbers::pi), d.Uniform(-1.0, 1.0)};
  u.speedKnots = d.Chance(0.3) ? 0.0 : d.Uniform(0.0, 250.0);
}

// Random events between frames, for a bounded number of frames.
void EventStorm(const TestSetup& setup, Findings& findings) {
  Session s(setup, findings, CalendarFor(setup.seed));
  if (!s.Loaded()) return;
  host::Host& h = s.Host();
  host::Plugin& p = s.Plugin();
  const frame::Callbacks& c = p.callbacks;
  Draws d(setup.seed);
  s.Start();
  s.CreateAllAsTheHost();

  std::vector<int> areaCodes = {setup.world->defaultTile.areaCode};
  for (const scenario::TileRow& row : setup.world->tiles) areaCodes.push_back(row.tile.areaCode);
  static constexpr std::array<Tag, 4> kEvents = {slct, clos, host::kControlClicked, 0};

  for (long n = 0; n < setup.frames && !s.Broken(); ++n) {
    // Bursts of events between stretches of quiet frames, so that what an
    // event starts (a launch, a tow) has frames to run.
    const int events = d.Chance(0.02) ? static_cast<int>(d.Below(4)) + 1 : 0;
    for (int e = 0; e < events; ++e) {
      switch (d.Below(22)) {
        case 0:
        case 1:
        case 2:
        case 3: {
          if (!c.onAreaEvent) break;
          const frame::Position& u = h.world.objects.User().position;
          frame::Position a{Coordinate(d, u.x), Coordinate(d, u.y), d.Uniform(-1e4, 1e4)};
          frame::Position b{a.x + d.Uniform(-1e3, 1e3), a.y + d.Uniform(-1e3, 1e3), a.altitude};
          if (!std::isfinite(b.x) || !std::isfinite(b.y)) b = a;
          const int code = d.Chance(0.4)   ? areaCodes[d.Below(static_cast<std::uint32_t>(areaCodes.size()))]
                           : d.Chance(0.6) ? static_cast<int>(d.Below(104)) - 3
                                           : d.AnyInt();
          s.Doing("DLLOnAreaEvent");
          h.Call(p, c.onAreaEvent, &a, &b, code);
          s.Look("an area event of code %d at (%g, %g)", code, a.x, a.y);
          break;
        }
        case 4:
        case 5: {
          const std::int32_t key = d.Chance(0.8) ? static_cast<std::int32_t>(d.Below(256)) : d.AnyInt();
          const std::int32_t modifiers = d.Chance(0.8) ? static_cast<std::int32_t>(d.Below(8)) : d.AnyInt();
          s.Doing("DLLOnKey");
          h.PressKey(key, modifiers);
          s.Look("a key press %d with modifiers %d", key, modifiers);
          break;
        }
        case 6:
        case 7:
        case 8:
        case 9: {
          s.UseEverything();
          break;
        }
        case 10:
        case 11: {
          if (!c.onInterfaceEvent) break;
          // Tags of no window or menu the plug-in put up, as another plug-in's events would read.
          const Tag window = d.Chance(0.3) ? 0 : static_cast<Tag>(d.Next());
          const Tag control = d.Chance(0.3) ? 0 : static_cast<Tag>(d.Next());
          const Tag event = d.Chance(0.8) ? d.Pick(kEvents) : static_cast<Tag>(d.Next());
          const Tag item = d.Chance(0.5) ? 0 : static_cast<Tag>(d.Next());
          if (h.windows.IsOpen(window) || h.menus.Find(window, control) != nullptr) break;
          s.Doing("DLLOnInterfaceEvent with tags of no window or menu of its own");
          h.Call(p, c.onInterfaceEvent, 0, window, control, event, item);
          s.Look("an interface event %08x %08x %08x %08x", window, control, event, item);
          break;
        }
        case 12:
        case 13: {
          std::vector<Tag> open;
          for (const auto& [tag, window] : h.windows.All()) {
            if (window.owner == p.referenceNumber) open.push_back(tag);
          }
          if (open.empty()) break;
          const Tag window = open[d.Below(static_cast<std::uint32_t>(open.size()))];
          s.Doing("the user closing its window");
          h.CloseWindowByUser(window);
          s.Look("the user closing window %s", frame::TextOf(window).chars);
          break;
        }
        case 14:
          s.Doing("DLLOnReset");
          h.Reset();
          s.Look("DLLOnReset");
          break;
        case 15:
        case 16:
          s.Doing("DLLOnInitialize");
          if (c.onInitialize) h.Call(p, c.onInitialize);
          s.Look("DLLOnInitialize");
          break;
        case 17:
        case 18:
          MoveUser(h, *setup.world, d);
          break;
        case 20: {
          // The host ends an instance and makes it again, as on a change of aircraft or scenery.
          if (h.Instances().empty()) break;
          host::Instance* instance = h.Instances()[d.Below(static_cast<std::uint32_t>(h.Instances().size()))].get();
          const Pair pair{instance->kind, instance->type};
          s.Doing("DLLOnDestroyInstance");
          h.DestroyInstance(instance);
          s.Look("destroying an instance of %s %s", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
          s.Doing("the host creating an instance");
          h.RequestInstance(p, pair.kind, pair.type, {{user, setup.world->user.title}});
          s.Look("creating %s %s again", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
          break;
        }
        case 21: {
          if (h.Instances().empty()) break;
          const host::Instance& instance = *h.Instances()[d.Below(static_cast<std::uint32_t>(h.Instances().size()))];
          const auto& [parameter, text] = OddParameters()[d.Below(static_cast<std::uint32_t>(OddParameters().size()))];
          s.Parameter(instance.record, parameter, text);
          break;
        }
        default: {
          // The user changes aircraft: the title an instrument may wait for comes and goes.
          host::world::WorldObject& u = h.world.objects.User();
          u.title = u.title == setup.world->user.title ? "Another aircraft" : setup.world->user.title;
          break;
        }
      }
    }
    s.Frame(StormFrameSeconds(d));
  }
  if (s.Broken()) findings.Add("(the storm stopped at its first breach)");
  s.End();
}

}  // namespace

bool RunTest(const std::string& name, const TestSetup& setup, Findings& findings) {
  if (name == "load-cycles") {
    LoadCycles(setup, findings);
  } else if (name == "init") {
    Init(setup, findings);
  } else if (name == "instance-orders") {
    InstanceOrders(setup, findings);
  } else if (name == "event-storm") {
    EventStorm(setup, findings);
  } else {
    return false;
  }
  return true;
}

}  // namespace simhost::validate
