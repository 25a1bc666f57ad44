// What one frame costs each plug-in in its busiest states, loaded as the real
// library through the reference host: the time inside its time slices and
// frame call as the host's meter sees it (steady clock around the outermost
// callback), set against a plug-in whose callbacks are empty. Each benchmark
// also counts the heap allocations the plug-in's code made per frame.
//
// A scene holds a plug-in in one state. Frames the scene needs to reach or
// keep that state, and the host's own work between callbacks, are not timed.
#include <benchmark/benchmark.h>

#include "benchmarks/checked_run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "frame/tags.h"
#include "host/alloc_meter.h"
#include "host/host.h"
#include "host/pilot/user_pilot.h"
#include "tests/support/host_fixture.h"
#include "tests/towlane/launch_road.h"

namespace {

using namespace frame::tag;
using testing_support::PluginPath;

constexpr double kFrameSeconds = 1.0 / 60.0;
// A frame that allocates fails the run, as it fails the tests.
bool gAllocated = false;

// One plug-in in a fresh host in a scratch folder, metered.
class Scene {
 public:
  virtual ~Scene() = default;
  // Readies the scene from scratch; false when the plug-in would not go there.
  virtual bool Build() = 0;
  // Steps untimed frames until the next frame starts in the scene's state;
  // false when the state cannot be reached again without a new build.
  virtual bool ReachState() { return true; }

  // One frame; the seconds the plug-in spent inside its callbacks.
  double Frame() {
    host_->Step(kFrameSeconds);
    host::Ledger& l = host_->ledger;  // a long run keeps no messages
    lastStatus_ = l.statusTexts.empty() ? std::string() : l.statusTexts.back().text;
    weatherSent_ = !l.weatherChanges.empty();
    l.messages.clear();
    l.statusTexts.clear();
    l.weatherChanges.clear();
    return double(figures_->lastNanoseconds) * 1e-9;
  }

 protected:
  bool Fresh(const std::string& plugin) { return Fresh(PluginPath(plugin), plugin); }
  bool Fresh(const std::string& path, const std::string& plugin) {
    host_.reset();  // one host at a time
    host_ = std::make_unique<host::Host>(scratch_.Path().string());
    if (host_->Load(path) == nullptr) return false;
    figures_ = host_->timeMeter.Find(plugin);
    host_->timeMeter.Enable();
    return true;
  }

  testing_support::ScratchFolder scratch_;
  std::unique_ptr<host::Host> host_;
  const host::TimeMeter::Figures* figures_ = nullptr;
  std::string lastStatus_;  // the last status text of the last frame
  bool weatherSent_ = false;  // by the last frame
};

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
    host::Plugin& p = *host_->Plugins().front();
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
      const host::world::WorldObject* tug = host_->world.objects.FindByName("GLD1");
      if (tug == nullptr) return false;  // the road has ended
      const bool airborne = host_->world.HeightAboveGroundFeet(*tug) > 0.0;
      if (!released_ && airborne && tug->position.altitude > towlane_road::kFieldElevation + 1600.0 &&
          state_ != State::kOnTow) {
        host_->PressCommand(dtch);
        pilot_->Glide();
        released_ = true;
      }
      switch (state_) {
        case State::kOnTow:  // the tow readout shows while the rope holds
          if (airborne && lastStatus_.rfind("dist=", 0) == 0) return true;
          break;
        case State::kTurning:
          if (released_ && airborne && tug->orientation.bank != 0.0) return true;
          break;
        case State::kLandingRoll:
          if (released_ && lastStatus_.rfind("STOPPED !", 0) == 0) return true;
          break;
      }
      Untimed();
    }
    return false;
  }

 private:
  static constexpr int kGiveUpFrames = 60 * 60 * 60;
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
    const std::string settings = std::regex_replace(
        text.str(), std::regex("<METEO_TIMER_SEC>[^<]*</METEO_TIMER_SEC>"), "<METEO_TIMER_SEC>0.001</METEO_TIMER_SEC>");
    testing_support::WriteFile("modules/pc/Nimbra.xml", settings);
    host_->Start();
    if (host_->CreateInstance(subs, nmbr) == nullptr) return false;
    Frame();  // the set-up and the first weather
    Frame();
    return weatherSent_;
  }
  // Each frame varies the weather, so the last one shows the next will.
  bool ReachState() override { return weatherSent_; }
};

template <class Made>
void FrameCost(benchmark::State& state, Made make) {
  std::unique_ptr<Scene> scene = make();
  if (!scene->Build()) {
    state.SkipWithError("the plug-in did not reach the state");
    return;
  }
  long allocations = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    while (!scene->ReachState()) {
      if (!scene->Build()) {
        state.SkipWithError("the plug-in did not reach the state again");
        return;
      }
    }
    const long before = host::meter::PluginAllocations();
    const double frame = scene->Frame();
    allocations += host::meter::PluginAllocations() - before;
    seconds += frame;
    state.SetIterationTime(frame);
  }
  gAllocated = gAllocated || allocations != 0;
  const double frames = double(state.iterations());
  state.counters["allocs_per_frame"] = double(allocations) / frames;
  state.counters["share_of_60Hz"] = seconds / frames * 60.0;
}

template <class S, class... Args>
auto Make(Args... args) {
  return [=] { return std::unique_ptr<Scene>(new S(args...)); };
}

void Register() {
  using A = Aerotow::State;
  const auto add = [](const char* name, auto make) {
    benchmark::RegisterBenchmark(name, [make](benchmark::State& s) { FrameCost(s, make); })
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
  };
  add("frame/floor_empty_callbacks", Make<Floor>());
  add("frame/vexilo_needle_stepping", Make<NeedleStepping>());
  add("frame/thermara_three_thermals_six_markers", Make<ThreeThermals>());
  add("frame/towlane_on_tow", Make<Aerotow>(A::kOnTow));
  add("frame/towlane_turning", Make<Aerotow>(A::kTurning));
  add("frame/towlane_landing_roll", Make<Aerotow>(A::kLandingRoll));
  add("frame/nimbra_variation", Make<WeatherVariation>());
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  const int status = benchmarks::RunChecked(argc, argv);
  if (gAllocated) std::fprintf(stderr, "plug-in code allocated on the heap during a frame\n");
  return gAllocated ? 1 : status;
}
