// Scenes that hold one plug-in in one of its busiest states, loaded as the
// real library in a fresh reference host in a scratch folder, metered. The
// frame benchmarks time the plug-in inside these scenes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/host.h"
#include "tests/support/host_fixture.h"

namespace benchmarks {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

class Scene {
 public:
  virtual ~Scene() = default;
  // Readies the scene from scratch; false when the plug-in would not go there.
  virtual bool Build() = 0;
  // Steps untimed frames until the next frame starts in the scene's state;
  // false when the state cannot be reached again without a new build. Steps
  // none when InState() holds.
  virtual bool ReachState() { return true; }
  // True when the next frame starts in the state as things are now.
  virtual bool InState() const { return true; }
  // True when, once ended, the state comes back in the same build sooner
  // than a new build would reach it (the tow aircraft turns again).
  virtual bool ComesBack() const { return false; }

  // One frame through the host; the seconds the plug-in spent inside its
  // callbacks, as the host's meter saw them.
  double Frame();

  host::Host& Host() { return *host_; }
  // The scene's plug-in: the only one its host loads.
  host::Plugin& Plugin() { return *host_->Plugins().front(); }
  const std::string& LastStatus() const { return lastStatus_; }

  // Called with the plug-in just loaded, before anything else reaches it.
  std::function<void(host::Plugin&)> onLoad;

 protected:
  bool Fresh(const std::string& plugin);
  bool Fresh(const std::string& path, const std::string& plugin);

  testing_support::ScratchFolder scratch_;
  std::unique_ptr<host::Host> host_;
  const host::TimeMeter::Figures* figures_ = nullptr;
  std::string lastStatus_;    // the last status text of the last frame
  bool weatherSent_ = false;  // by the last frame
};

// The states, each a scene maker.
enum class Busiest {
  kFloor,           // a plug-in whose callbacks are empty
  kNeedleStepping,  // vexilo
  kThreeThermals,   // thermara, six markers
  kOnTow,           // towlane
  kTurning,
  kLandingRoll,
  kVariation,  // nimbra
};
std::unique_ptr<Scene> MakeScene(Busiest state);

struct NamedState {
  const char* name;
  Busiest state;
};
inline constexpr NamedState kBusiestStates[] = {
    {"floor_empty_callbacks", Busiest::kFloor},
    {"vexilo_needle_stepping", Busiest::kNeedleStepping},
    {"thermara_three_thermals_six_markers", Busiest::kThreeThermals},
    {"towlane_on_tow", Busiest::kOnTow},
    {"towlane_turning", Busiest::kTurning},
    {"towlane_landing_roll", Busiest::kLandingRoll},
    {"nimbra_variation", Busiest::kVariation},
};

}  // namespace benchmarks
