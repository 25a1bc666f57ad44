#include "benchmarks/plugin_scenes.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "frame/tags.h"
#include "host/pilot/user_pilot.h"
#include "tests/towlane/launch_road.h"

namespace benchmarks {
namespace {

using namespace frame::tag;
using testing_support::PluginPath;

// The empty callbacks.
class Floor : public Scene {
 public:
  bool Build() override {
    if (!Fresh(GLIDING_BENCHMARK_PLUGIN_DIR "/idle.so", "idle")) return false;
    host_->Start();
    return host_->CreateInstance(subs, frame::MakeTag("idle")) != nullptr;
  }
};

// The needle steps a unit every frame: the user climbs and sinks at 100 ft/s
// in turns of 50 s, so the sampled rate never lets the needle catch up.
class NeedleStepping : public Scene {
 public:
  bool Build() override {
    if (!Fresh("vexilo")) return false;
    host_->Start();
    host_->world.objects.User().title = "Glider";
    host_->world.objects.User().position = frame::Position{6000.0, 6000.0, 3000.0};
    return host_->CreateInstance(subs, vxlo, {{user, "Glider"}}) != nullptr;
  }
  bool ReachState() override {
    if (++frame_ % 3000 == 0) climb_ = -climb_;
    host_->world.objects.User().position.altitude += climb_ * kFrameSeconds;
    return true;
  }

 private:
  long frame_ = 0;
  double climb_ = 100.0;
};

// Three thermals around the user, each marked by two objects; the user
// circles inside all three below their ceilings, lifted on every pass.
class ThreeThermals : public Scene {
 public:
  bool Build() override {
    if (!Fresh("thermara")) return false;
    testing_support::WriteFile("data/.keep", "");
    testing_support::WriteFile("modules/pc/Thermara.txt", "2.0 75 5330 0.5 2 cloud core\n");
    host_->world.terrain.SetDefaultTile({0, 40000.0f, 0.0});
    host_->Start();
    if (host_->CreateInstance(subs, thra) == nullptr) return false;
    User() = frame::Position{kX, kY, kAltitude};
    Frame();
    host::Plugin& p = Plugin();
    for (double offset : {0.0, 10.0, 20.0}) {
      const frame::Position a{kX + offset, kY, 0.0}, b = a;
      host_->Call(p, p.callbacks.onAreaEvent, &a, &b, 61);
    }
    return host_->world.objects.CreatedCount() == 6;
  }
  bool ReachState() override {
    User() = frame::Position{kX + 10.0, kY, kAltitude};
    return true;
  }

 private:
  static constexpr double kX = 6000.0, kY = 6000.0, kAltitude = 3000.0;
  frame::Position& User() { return host_->world.objects.User().position; }
};

// The aerotow from the launch road: menu, window, start, attach, take-off;
// `release` lets the glider go 1600 ft above the field, after which the tow
// aircraft flies its circuit, lands and rolls out. A build flies to the
// first frame of the state; the state ends with the road.
class Aerotow : public Scene {
 public:
  enum class State { kOnTow, kTurning, kLandingRoll };
  explicit Aerotow(State state) : state_(state) {}

  bool Build() override {
    if (!Fresh("towlane")) return false;
    towlane_road::CopyHostFiles();
    towlane_road::BuildAirfield(*host_);
    pilot_ = std::make_unique<host::pilot::UserPilot>(host_->world);
    host_->Start();
    if (host_->CreateInstance(subs, mtwl) == nullptr) return false;
    if (!host_->ChooseMenuItem("Plugins", "Towlane") || !host_->ClickControl(twln, sbtn)) return false;
    Untimed();
    if (!host_->ClickControl(twln, lbtn) || !host_->PressCommand(atch)) return false;
    pilot_->KeepStationBehind("GLD1");
    released_ = false;
    return ReachState();
  }

  bool ReachState() override {
    for (int frame = 0; frame < kGiveUpFrames; ++frame) {
      const host::world::WorldObject* tug = Tug();
      if (tug == nullptr) return false;  // the road has ended
      if (ReleaseDue(*tug)) {
        host_->PressCommand(dtch);
        pilot_->Glide();
        released_ = true;
      }
      if (In(*tug)) return true;
      Untimed();
    }
    return false;
  }

  bool InState() const override {
    const host::world::WorldObject* tug = Tug();
    return tug != nullptr && !ReleaseDue(*tug) && In(*tug);
  }
  bool ComesBack() const override { return state_ == State::kTurning; }

 private:
  static constexpr int kGiveUpFrames = 60 * 60 * 60;
  const host::world::WorldObject* Tug() const { return host_->world.objects.FindByName("GLD1"); }
  bool Airborne(const host::world::WorldObject& tug) const { return host_->world.HeightAboveGroundFeet(tug) > 0.0; }
  bool ReleaseDue(const host::world::WorldObject& tug) const {
    return !released_ && Airborne(tug) && tug.position.altitude > towlane_road::kFieldElevation + 1600.0 &&
           state_ != State::kOnTow;
  }
  bool In(const host::world::WorldObject& tug) const {
    switch (state_) {
      case State::kOnTow:  // the tow readout shows while the rope holds
        return Airborne(tug) && lastStatus_.rfind("dist=", 0) == 0;
      case State::kTurning:
        return released_ && Airborne(tug) && tug.orientation.bank != 0.0;
      case State::kLandingRoll:
        return released_ && lastStatus_.rfind("STOPPED !", 0) == 0;
    }
    return false;
  }
  void Untimed() {
    pilot_->Fly();
    Frame();
  }
  State state_;
  bool released_ = false;
  std::unique_ptr<host::pilot::UserPilot> pilot_;
};

// The shipped weather settings with a period shorter than a frame, so that
// every time slice runs a variation.
class WeatherVariation : public Scene {
 public:
  bool Build() override {
    if (!Fresh("nimbra")) return false;
    std::ifstream shipped(std::filesystem::path(GLIDING_SOURCE_DIR) / "addon/modules/pc/Nimbra.xml");
    std::stringstream text;
    text << shipped.rdbuf();
    const std::string settings = std::regex_replace(text.str(), std::regex("<METEO_TIMER_SEC>[^<]*</METEO_TIMER_SEC>"),
                                                    "<METEO_TIMER_SEC>0.001</METEO_TIMER_SEC>");
    testing_support::WriteFile("modules/pc/Nimbra.xml", settings);
    host_->Start();
    if (host_->CreateInstance(subs, nmbr) == nullptr) return false;
    Frame();  // the set-up and the first weather
    Frame();
    return weatherSent_;
  }
  // Each frame varies the weather, so the last one shows the next will.
  bool ReachState() override { return weatherSent_; }
  bool InState() const override { return weatherSent_; }
};

}  // namespace

double Scene::Frame() {
  host_->Step(kFrameSeconds);
  host::Ledger& l = host_->ledger;  // a long run keeps no messages
  lastStatus_ = l.statusTexts.empty() ? std::string() : l.statusTexts.back().text;
  weatherSent_ = !l.weatherChanges.empty();
  l.messages.clear();
  l.statusTexts.clear();
  l.weatherChanges.clear();
  return double(figures_->lastNanoseconds) * 1e-9;
}

bool Scene::Fresh(const std::string& plugin) { return Fresh(PluginPath(plugin), plugin); }

bool Scene::Fresh(const std::string& path, const std::string& plugin) {
  host_.reset();  // one host at a time
  host_ = std::make_unique<host::Host>(scratch_.Path().string());
  host::Plugin* loaded = host_->Load(path);
  if (loaded == nullptr) return false;
  if (onLoad) onLoad(*loaded);
  figures_ = host_->timeMeter.Find(plugin);
  host_->timeMeter.Enable();
  return true;
}

std::unique_ptr<Scene> MakeScene(Busiest state) {
  using A = Aerotow::State;
  switch (state) {
    case Busiest::kFloor:
      return std::make_unique<Floor>();
    case Busiest::kNeedleStepping:
      return std::make_unique<NeedleStepping>();
    case Busiest::kThreeThermals:
      return std::make_unique<ThreeThermals>();
    case Busiest::kOnTow:
      return std::make_unique<Aerotow>(A::kOnTow);
    case Busiest::kTurning:
      return std::make_unique<Aerotow>(A::kTurning);
    case Busiest::kLandingRoll:
      return std::make_unique<Aerotow>(A::kLandingRoll);
    case Busiest::kVariation:
      return std::make_unique<WeatherVariation>();
  }
  return nullptr;
}

}  // namespace benchmarks
