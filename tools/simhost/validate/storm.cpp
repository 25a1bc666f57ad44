#include "tools/simhost/validate/storm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

#include "frame/callbacks.h"
#include "frame/tags.h"
#include "host/pilot/user_pilot.h"
#include "tools/simhost/validate/draws.h"
#include "tools/simhost/validate/session.h"

namespace simhost::validate {
namespace {

using frame::Tag;
using namespace frame::tag;

constexpr double kFrame = 1.0 / 60.0;

// The event kinds, in the order a draw picks them.
enum Event : std::uint8_t {
  kAreaEvent,
  kAnyKey,
  kCommandKey,  // one of the plug-ins' command keys
  kMenuItem,    // one item of their menus
  kControl,     // one control of their open windows
  kEverything,  // every command, item and control at once
  kForeignInterfaceEvent,
  kUserClosesWindow,
  kReset,
  kInitialize,
  kMoveUser,
  kPilot,  // how the user flies from now on
  kRemakeInstance,
  kOddParameter,
  kChangeAircraft,
  kEventKinds
};

enum PilotMode : std::uint8_t { kHandsOff, kOnStation, kGlide, kCircle, kPilotModes };

// A stretch's first frame: mostly ordinary, sometimes one no host should
// send twice but may send once (a pause, a stall, a clock stepped back).
// Byte 0 is exactly one frame at 60 a second.
constexpr std::array<double, 10> kOddFrames = {0.0, 1e-9, -1e-9, -1.0 / 60.0, -1.0, 1.0, 30.0, 1e6, -1e6, 3600.0};
constexpr std::uint32_t kOrdinaryFrames = 256 - kOddFrames.size();

double StretchSeconds(std::uint32_t byte) {
  if (byte >= kOrdinaryFrames) return kOddFrames[byte - kOrdinaryFrames];
  return kFrame * (0.5 + static_cast<double>(byte ^ 0x80u) / 256.0);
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

// Picks one of `n` things with a byte; none when there are none.
template <class T>
const T* OneOf(Draws& d, const std::vector<T>& from) {
  const std::uint32_t byte = d.Below(256);
  return from.empty() ? nullptr : &from[byte % from.size()];
}

class Storm {
 public:
  Storm(Session& s, Draws& d) : s_(s), h_(s.Host()), d_(d), pilot_(h_.world) {
    areaCodes_.push_back(s.Setup().world->defaultTile.areaCode);
    for (const scenario::TileRow& row : s.Setup().world->tiles) areaCodes_.push_back(row.tile.areaCode);
  }

  void Run(long frames) {
    for (long n = 0; n < frames && !s_.Broken();) {
      // Bursts of events between stretches of quiet frames, so that what an
      // event starts (a launch, a tow, a climb) has frames to run.
      long quiet = 1 + static_cast<long>(d_.Below(128));
      if (d_.Below(8) == 7) quiet *= 1 + static_cast<long>(d_.Below(32));
      double seconds = StretchSeconds(d_.Below(256));
      for (long q = 0; q < quiet && n < frames && !s_.Broken(); ++q, ++n) {
        pilot_.Fly();
        s_.Frame(seconds);
        if (seconds < kFrame * 0.5 || seconds > kFrame * 1.5) seconds = kFrame;
      }
      const std::uint32_t events = d_.Below(5);
      for (std::uint32_t e = 0; e < events && !s_.Broken(); ++e) One();
    }
  }

 private:
  void One() {
    host::Plugin& p = **OneOf(d_, s_.Plugins());
    const frame::Callbacks& c = p.callbacks;
    static constexpr std::array<Tag, 4> kEvents = {slct, clos, host::kControlClicked, 0};
    switch (d_.Below(kEventKinds)) {
      case kAreaEvent: {
        const frame::Position& u = h_.world.objects.User().position;
        frame::Position a{Coordinate(d_, u.x), Coordinate(d_, u.y), d_.Uniform(-1e4, 1e4)};
        frame::Position b{a.x + d_.Uniform(-1e3, 1e3), a.y + d_.Uniform(-1e3, 1e3), a.altitude};
        if (!std::isfinite(b.x) || !std::isfinite(b.y)) b = a;
        const int code = d_.Chance(0.4)   ? areaCodes_[d_.Below(static_cast<std::uint32_t>(areaCodes_.size()))]
                         : d_.Chance(0.6) ? static_cast<int>(d_.Below(104)) - 3
                                          : d_.AnyInt();
        if (!c.onAreaEvent) break;
        s_.Doing("DLLOnAreaEvent");
        h_.Call(p, c.onAreaEvent, &a, &b, code);
        s_.Look("an area event of code %d at (%g, %g)", code, a.x, a.y);
        break;
      }
      case kAnyKey: {
        const std::int32_t key = d_.Chance(0.8) ? static_cast<std::int32_t>(d_.Below(256)) : d_.AnyInt();
        const std::int32_t modifiers = d_.Chance(0.8) ? static_cast<std::int32_t>(d_.Below(8)) : d_.AnyInt();
        s_.Doing("DLLOnKey");
        h_.PressKey(key, modifiers);
        s_.Look("a key press %d with modifiers %d", key, modifiers);
        break;
      }
      case kCommandKey: {
        const std::vector<Tag> commands = s_.Commands();
        if (const Tag* command = OneOf(d_, commands)) s_.PressCommand(*command);
        break;
      }
      case kMenuItem: {
        const auto items = s_.MenuItems();
        if (const auto* item = OneOf(d_, items)) s_.Choose(item->first, item->second);
        break;
      }
      case kControl: {
        const auto controls = s_.Controls();
        if (const auto* control = OneOf(d_, controls)) s_.Click(control->first, control->second);
        break;
      }
      case kEverything:
        s_.UseEverything();
        break;
      case kForeignInterfaceEvent: {
        // Tags of no window or menu the plug-ins put up, as another plug-in's events would read.
        const Tag window = d_.Chance(0.3) ? 0 : d_.AnyWord();
        const Tag control = d_.Chance(0.3) ? 0 : d_.AnyWord();
        const Tag event = d_.Chance(0.8) ? d_.Pick(kEvents) : d_.AnyWord();
        const Tag item = d_.Chance(0.5) ? 0 : d_.AnyWord();
        if (!c.onInterfaceEvent || h_.windows.IsOpen(window) || h_.menus.Find(window, control) != nullptr) break;
        s_.Doing("DLLOnInterfaceEvent with tags of no window or menu of its own");
        h_.Call(p, c.onInterfaceEvent, 0, window, control, event, item);
        s_.Look("an interface event %08x %08x %08x %08x", window, control, event, item);
        break;
      }
      case kUserClosesWindow: {
        std::vector<Tag> open;
        for (const auto& [tag, window] : h_.windows.All()) open.push_back(tag);
        if (const Tag* window = OneOf(d_, open)) {
          s_.Doing("the user closing its window");
          h_.CloseWindowByUser(*window);
          s_.Look("the user closing window %s", frame::TextOf(*window).chars);
        }
        break;
      }
      case kReset:
        s_.Doing("DLLOnReset");
        h_.Reset();
        s_.Look("DLLOnReset");
        break;
      case kInitialize:
        s_.Doing("DLLOnInitialize");
        if (c.onInitialize) h_.Call(p, c.onInitialize);
        s_.Look("DLLOnInitialize");
        break;
      case kMoveUser:
        MoveUser(h_, *s_.Setup().world, d_);
        break;
      case kPilot:
        Fly(d_.Below(kPilotModes));
        break;
      case kRemakeInstance: {
        // The host ends an instance and makes it again, as on a change of aircraft or scenery.
        std::vector<host::Instance*> instances;
        for (const auto& instance : h_.Instances()) instances.push_back(instance.get());
        host::Instance* const* picked = OneOf(d_, instances);
        if (picked == nullptr) break;
        host::Instance* instance = *picked;
        host::Plugin& owner = *instance->plugin;
        const Pair pair{instance->kind, instance->type};
        s_.Doing("DLLOnDestroyInstance");
        h_.DestroyInstance(instance);
        s_.Look("destroying an instance of %s %s", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
        s_.Doing("the host creating an instance");
        h_.RequestInstance(owner, pair.kind, pair.type, {{user, s_.Setup().world->user.title}});
        s_.Look("creating %s %s again", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
        break;
      }
      case kOddParameter: {
        const auto* parameter = OneOf(d_, OddParameters());
        std::vector<const host::Instance*> instances;
        for (const auto& instance : h_.Instances()) instances.push_back(instance.get());
        const host::Instance* const* picked = OneOf(d_, instances);
        if (picked == nullptr) break;
        s_.Parameter(*(*picked)->plugin, (*picked)->record, parameter->first, parameter->second);
        break;
      }
      default: {
        // The user changes aircraft: the title an instrument may wait for comes and goes.
        host::world::WorldObject& u = h_.world.objects.User();
        u.title = u.title == s_.Setup().world->user.title ? "Another aircraft" : s_.Setup().world->user.title;
        break;
      }
    }
  }

  void Fly(std::uint32_t mode) {
    const frame::Position& u = h_.world.objects.User().position;
    switch (mode) {
      case kOnStation:
        pilot_.KeepStationBehind("GLD1");
        break;
      case kGlide:
        pilot_.Glide(45.0 + d_.Below(64));
        break;
      case kCircle: {
        // Around a point near the user, where a thermal may be.
        const frame::Position centre{u.x + d_.Uniform(-600.0, 600.0), u.y + d_.Uniform(-600.0, 600.0), u.altitude};
        pilot_.CircleAround(centre, 0.5 * kFrame);
        break;
      }
      default:
        pilot_.HandsOff();
        break;
    }
  }

  Session& s_;
  host::Host& h_;
  Draws& d_;
  host::pilot::UserPilot pilot_;
  std::vector<int> areaCodes_;
};

// The bytes that make the storm take given steps, byte for byte as Run and
// One read them.
class Road {
 public:
  // `frames` ordinary frames at 60 a second, in stretches, with no event
  // after them yet.
  Road& Frames(long frames) {
    while (frames > 0) {
      long flown = frames;
      if (frames >= 128) {
        const long times = std::min<long>(frames / 128, 32);
        Put(127);
        Put(7);
        Put(static_cast<std::uint8_t>(times - 1));
        flown = 128 * times;
      } else {
        Put(static_cast<std::uint8_t>(frames - 1));
        Put(0);
      }
      Put(0);  // the stretch's frame length
      frames -= flown;
      pendingEvents_ = bytes_.size();
      Put(0);  // its events, none so far
    }
    return *this;
  }
  // An event, after the frames before it: `picks` are the bytes it reads.
  Road& Then(Event kind, std::initializer_list<std::uint8_t> picks) {
    bytes_[pendingEvents_] = static_cast<char>(bytes_[pendingEvents_] + 1);
    Put(0);  // the first library's turn: no event here reads it
    Put(kind);
    for (const std::uint8_t b : picks) Put(b);
    return *this;
  }
  std::string Bytes() const { return bytes_; }

 private:
  void Put(std::uint8_t b) { bytes_.push_back(static_cast<char>(b)); }
  std::string bytes_;
  std::size_t pendingEvents_ = 0;
};

}  // namespace

void EventStorm(const TestSetup& setup, Findings& findings) {
  Session s(setup, findings, CalendarFor(setup.seed));
  if (!s.Loaded()) return;
  Draws d = setup.stormInput ? Draws(*setup.stormInput) : Draws(setup.seed);
  s.Start();
  s.CreateAllAsTheHost();
  Storm(s, d).Run(setup.frames);
  if (s.Broken()) findings.Add("(the storm stopped at its first breach)");
  s.End();
}

// Every file of the add-on's folder, in turn missing, empty, of random
// bytes and a folder, under a short storm: the plug-ins read them at any
// time, and a damaged one must never cost more than what it held.
void DamagedFolder(const TestSetup& setup, Findings& findings) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(setup.hostFolder)) {
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  static constexpr std::array<const char*, 4> kDamage = {"missing", "empty", "binary", "a folder"};
  TestSetup damaged = setup;
  damaged.frames = std::max<long>(1, setup.frames / static_cast<long>(4 * std::max<std::size_t>(files.size(), 1)));
  for (const fs::path& file : files) {
    const fs::path kept = file.string() + ".kept";
    for (std::size_t k = 0; k < kDamage.size() && findings.total == 0; ++k) {
      fs::rename(file, kept);
      if (k == 1) std::ofstream(file, std::ios::binary).flush();
      if (k == 2) {
        std::ofstream out(file, std::ios::binary);
        Draws bytes(setup.seed + static_cast<std::uint32_t>(k));
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(bytes.Byte()));
      }
      if (k == 3) fs::create_directory(file);
      EventStorm(damaged, findings);
      std::error_code ignored;
      fs::remove_all(file, ignored);
      fs::rename(kept, file);
      if (findings.total != 0) {
        findings.Add("(with " + fs::relative(file, setup.hostFolder).generic_string() + " " + kDamage[k] + ")");
      }
    }
  }
}

std::string DefaultFlightRoad() {
  // The indices of the menu item, the controls and the commands as the four
  // plug-ins together put them up (menus and windows in the order made,
  // commands in tag order).
  constexpr std::uint8_t kTowlaneItem = 0, kStartButton = 1, kConfirmButton = 2;
  constexpr std::uint8_t kAttach = 0, kDetach = 1;
  return Road()
      .Frames(60)
      .Then(kMenuItem, {kTowlaneItem})
      .Frames(1)
      .Then(kControl, {kStartButton})
      .Frames(30)
      .Then(kControl, {kConfirmButton})
      .Frames(30)
      .Then(kCommandKey, {kAttach})
      .Then(kPilot, {kOnStation})
      .Frames(60 * 400)
      .Then(kCommandKey, {kDetach})
      .Then(kPilot, {kGlide, 10})
      .Frames(60 * 60)
      .Then(kPilot, {kCircle, 0, 0, 0, 0x80, 0, 0, 0, 0x80})
      .Frames(60 * 600)
      .Bytes();
}

}  // namespace simhost::validate
