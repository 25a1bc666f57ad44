// What thermal markers cost: thermara loaded as the real library through the
// reference host, with N marker names in its settings, so that each of its
// three thermal slots carries N markers. A frame's cost is the whole host
// step (thermara placing every marker, the host moving and grounding every
// object) against N; the start is the instance's start, which creates the
// 3 N markers. Both should grow no faster than N.
#include <benchmark/benchmark.h>

#include "benchmarks/checked_run.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "frame/tags.h"
#include "host/host.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace frame::tag;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kX = 6000.0, kY = 6000.0, kAltitude = 3000.0;

// The settings file with `names` marker names, alternating two models.
std::string Settings(long names) {
  std::string text = "2.0\n75\n5330\n0.5\n" + std::to_string(names) + "\n";
  for (long n = 0; n < names; ++n) text += n % 2 == 0 ? "cloud\n" : "core\n";
  return text;
}

const char* const kModel = "<bgno>\n<wobj>\nmobj\n<bgno>\n<modl>\nnorm\nm\n<size>\n0.05\n<rest>\n0\n<endo>\n<endo>\n";

class MarkerScene {
 public:
  // A host with thermara's instance started on `names` names; false when the
  // plug-in would not start or made other than 3 markers a name.
  bool Start(long names) {
    host_.reset();
    host_ = std::make_unique<host::Host>(scratch_.Path().string());
    if (host_->Load(testing_support::PluginPath("thermara")) == nullptr) return false;
    testing_support::WriteFile("data/.keep", "");
    testing_support::WriteFile("cloud.boy", kModel);
    testing_support::WriteFile("core.boy", kModel);
    testing_support::WriteFile("modules/pc/Thermara.txt", Settings(names));
    host_->world.terrain.SetDefaultTile({0, 40000.0f, 0.0});
    host_->Start();
    User() = frame::Position{kX, kY, kAltitude};
    if (host_->CreateInstance(subs, thra) == nullptr) return false;
    return host_->world.objects.CreatedCount() == static_cast<std::size_t>(3 * names) && host_->ledger.notes.empty() &&
           host_->ledger.breaches.empty();
  }

  // What the last start made and what the host noted, for a start that failed.
  std::string Outcome() const {
    std::string text = std::to_string(host_->world.objects.CreatedCount()) + " objects";
    if (!host_->ledger.notes.empty()) text += "; note: " + host_->ledger.notes.front();
    if (!host_->ledger.breaches.empty()) text += "; breach: " + host_->ledger.breaches.front();
    return text;
  }

  // Three thermals around the user, so that every marker is placed each frame.
  bool FormThermals() {
    Frame();
    host::Plugin& p = *host_->Plugins().front();
    for (double offset : {0.0, 10.0, 20.0}) {
      const frame::Position a{kX + offset, kY, 0.0}, b = a;
      host_->Call(p, p.callbacks.onAreaEvent, &a, &b, 61);
    }
    Frame();
    return host_->ledger.breaches.empty();
  }

  // One frame inside the thermals; its wall time in seconds.
  double Frame() {
    User() = frame::Position{kX + 10.0, kY, kAltitude};
    const auto start = std::chrono::steady_clock::now();
    host_->Step(kFrameSeconds);
    const auto stop = std::chrono::steady_clock::now();
    host::Ledger& l = host_->ledger;  // a long run keeps no messages
    l.messages.clear();
    l.statusTexts.clear();
    l.weatherChanges.clear();
    return std::chrono::duration<double>(stop - start).count();
  }

  void Reset() { host_.reset(); }

 private:
  frame::Position& User() { return host_->world.objects.User().position; }

  testing_support::ScratchFolder scratch_;
  std::unique_ptr<host::Host> host_;
};

void Fail(benchmark::State& state, const char* why) {
  state.SkipWithError(why);
}

// The scene of the last marker count, kept across the library's calls of one
// benchmark so that 300,000 markers are made once. One host exists at a time,
// so the start benchmark releases it first.
std::unique_ptr<MarkerScene> gFrameScene;
long gBuiltNames = -1;
bool gFrameSceneReady = false;

MarkerScene& SceneFor(long names, bool& ready) {
  if (gFrameScene == nullptr || gBuiltNames != names) {
    gFrameScene.reset();
    gFrameScene = std::make_unique<MarkerScene>();
    gBuiltNames = names;
    gFrameSceneReady = gFrameScene->Start(names) && gFrameScene->FormThermals();
  }
  ready = gFrameSceneReady;
  return *gFrameScene;
}

void ReleaseFrameScene() {
  gFrameScene.reset();
  gBuiltNames = -1;
}

void FrameWithMarkers(benchmark::State& state) {
  bool ready = false;
  MarkerScene& scene = SceneFor(state.range(0), ready);
  if (!ready) {
    Fail(state, "thermara did not place its markers in three thermals");
    return;
  }
  for (auto _ : state) state.SetIterationTime(scene.Frame());
  state.SetComplexityN(state.range(0));
}

void StartWithMarkers(benchmark::State& state) {
  ReleaseFrameScene();
  MarkerScene scene;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool started = scene.Start(state.range(0));
    const auto stop = std::chrono::steady_clock::now();
    if (!started) {
      static std::string why;
      why = "thermara did not make 3 markers a name: " + scene.Outcome();
      Fail(state, why.c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  scene.Reset();
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(FrameWithMarkers)
    ->Name("markers/frame")
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(StartWithMarkers)
    ->Name("markers/start")
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

int main(int argc, char** argv) {
  const int status = benchmarks::RunChecked(argc, argv);
  ReleaseFrameScene();
  return status;
}
