// What one frame of each plug-in's busiest states costs the plug-in itself,
// apart from the host. The same scenes as the frame benchmarks, loaded as the
// real libraries, run twice: through the reference host (its services, ledger,
// meters and world inside the frame), and against a bare service table that
// answers each call from a record of what the reference host answered in that
// state, at the cost of a function call and a copy, and drops what the
// plug-in sends.
//
// The record is a stretch of the scene's frames through the host. Before it,
// an image of the plug-in is taken; each pass over the stretch starts from
// that image, so every replayed frame is one the plug-in really flew, with
// the same calls and the same answers. The first pass compares everything
// the plug-in hands the services with the record, and each frame's status
// text with the host's; a pass that leaves the record fails the benchmark.
//
// The frames through the host are those the bare run replays: each build
// of the scene, the state's frames up to the stretch's length (for the tow
// aircraft's turns, each turn of the build).
//
// Each pair prints side by side: the plug-in's own time (self_ns), the time
// through the host (through_host_ns), the host's share (host_ns, the
// difference), the floor (an empty plug-in against the bare table) and both
// against the floor; a table at the end repeats them. A bare iteration is a
// whole pass over the stretch between one pair of clock readings, so a frame
// carries a few hundredth of a pair's cost, and that is taken off too (the
// pair's cost is measured in the same run: clock_ns). The floor is then the
// bare frame's own code with empty callbacks, and a ratio to it is code
// against code. The host's meter reads the clock around each callback, so
// host_ns takes those pairs off the time through the host as well. A pass in
// which plug-in code allocates on the heap fails the run.
//
// The plug-in's own time holds the bare table's answers to its calls, which
// no plug-in code can make cheaper, since the same calls must go out in the
// same order. So each state also times those answers alone (answers_ns: the
// recorded calls of each frame made at the bare table with no plug-in code
// around them, less the same passes that only go where each call is made),
// and least_x_floor, (floor + answers) / floor: the least self_x_floor a
// plug-in making those calls, and doing nothing else, could show.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/checked_run.h"
#include "benchmarks/plugin_scenes.h"
#include "benchmarks/service_replay.h"
#include "host/alloc_meter.h"

namespace {

using benchmarks::Busiest;
using benchmarks::Scene;
namespace replay = benchmarks::replay;

// Ten seconds of flight, or the state's end if it comes first.
constexpr std::size_t kStretchFrames = 600;
constexpr const char* kFloorName = "floor_empty_callbacks";

bool gAllocated = false;
std::map<std::string, double> gSelfNanoseconds;  // net of the clock
// The bare frame as the host's meter would read it: a clock pair around
// each callback.
std::map<std::string, double> gMeteredNanoseconds;
std::map<std::string, double> gThroughHostNanoseconds;
std::map<std::string, double> gAnswersNanoseconds;  // net of the clock
std::map<std::string, double> gCallsPerFrame;

// The frames of the stretch the bare run replays, through the host: each
// build, the state's frames up to the stretch's length. A state that comes
// back by itself is flown to again, each time it does, as its frames do the
// same work.
void ThroughHost(benchmark::State& state, Busiest busiest, const std::string& name) {
  std::unique_ptr<Scene> scene = benchmarks::MakeScene(busiest);
  if (!scene->Build()) {
    state.SkipWithError("the plug-in did not reach the state");
    return;
  }
  std::size_t inState = 0;  // frames in the state since it was reached
  long allocations = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    if (inState > 0) {
      const bool ended = !scene->InState();
      bool reached = false;
      if (inState < kStretchFrames && !ended) {
        reached = scene->ReachState();  // steps no frame while in the state
      } else if (ended && scene->ComesBack()) {
        reached = scene->ReachState();
        inState = 0;
      }
      if (!reached) {
        if (!scene->Build()) {
          state.SkipWithError("the plug-in did not reach the state again");
          return;
        }
        inState = 0;
      }
    }
    const long before = host::meter::PluginAllocations();
    const double frame = scene->Frame();
    allocations += host::meter::PluginAllocations() - before;
    ++inState;
    seconds += frame;
    state.SetIterationTime(frame);
  }
  gAllocated = gAllocated || allocations != 0;
  const double frames = double(state.iterations());
  state.counters["allocs_per_frame"] = double(allocations) / frames;
  gThroughHostNanoseconds[name] = seconds / frames * 1e9;
}

// The plug-in's callbacks as the host calls them in a frame.
struct Callee {
  frame::OnTimeSliceFn timeSlice = nullptr;
  frame::OnFrameFn frame = nullptr;
  std::vector<frame::InstanceRecord*> records;
};

Callee CalleeOf(Scene& scene) {
  Callee c;
  host::Plugin& p = scene.Plugin();
  c.timeSlice = p.callbacks.onTimeSlice;
  c.frame = p.callbacks.onFrame;
  for (const auto& instance : scene.Host().Instances()) {
    if (instance->plugin == &p) c.records.push_back(instance->record);
  }
  return c;
}

// What a pair of clock readings around nothing measures, in nanoseconds: the
// mean over many pairs, in the same run and on the same core.
double ClockPairNanoseconds() {
  const auto now = host::TimeMeter::SteadyNanoseconds;
  constexpr int kPairs = 200000;
  std::int64_t nanoseconds = 0;
  for (int i = 0; i < kPairs; ++i) {
    const std::int64_t start = now();
    nanoseconds += now() - start;
  }
  return double(nanoseconds) / kPairs;
}

// The callbacks the host's meter times in a frame, each between its own pair
// of readings.
std::size_t MeteredCalls(const Callee& c) {
  return (c.timeSlice != nullptr ? c.records.size() : 0) + (c.frame != nullptr ? 1 : 0);
}

// Recorded frame `index` against the table in use: the callbacks as the host
// calls them, with nothing timed inside the frame.
inline void BareFrame(const Callee& c, std::size_t index) {
  replay::BeginReplayedFrame(index);
  {
    host::meter::PluginCode code;
    const float seconds = static_cast<float>(benchmarks::kFrameSeconds);
    if (c.timeSlice != nullptr) {
      for (frame::InstanceRecord* record : c.records) c.timeSlice(record, seconds);
    }
    if (c.frame != nullptr) c.frame();
  }
  replay::EndReplayedFrame();
}

// A whole pass over the `frames` recorded frames between one pair of clock
// readings, in nanoseconds, the pair's own cost not taken off.
std::int64_t BarePass(const Callee& c, std::size_t frames) {
  const auto now = host::TimeMeter::SteadyNanoseconds;
  const std::int64_t start = now();
  for (std::size_t i = 0; i < frames; ++i) BareFrame(c, i);
  return now() - start;
}

// The recorded calls of the `frames` frames answered by the bare table alone
// (or, not `answer`, only gone to), between one pair of clock readings, as
// BarePass times the plug-in's.
std::int64_t AnswersPass(std::size_t frames, bool answer) {
  const auto now = host::TimeMeter::SteadyNanoseconds;
  const std::int64_t start = now();
  for (std::size_t i = 0; i < frames; ++i) replay::AnswerRecordedFrame(i, answer);
  return now() - start;
}

// A stretch of frames through the host, recorded; the host's last status
// text of each frame. Empty when the state would not hold for a frame.
std::vector<std::string> RecordStretch(Scene& scene, std::string* error) {
  std::vector<std::string> statuses;
  replay::StartRecording();
  while (statuses.size() < kStretchFrames) {
    scene.Frame();
    replay::EndRecordedFrame();
    if (!replay::StretchGoesOn()) break;
    statuses.push_back(scene.LastStatus());
    if (!scene.InState()) break;
    const long frame = scene.Host().ledger.frame;
    if (!scene.ReachState() || scene.Host().ledger.frame != frame) {
      *error = "the scene stepped frames inside its state";
      break;
    }
  }
  replay::StopRecording();
  return statuses;
}

// One pass over the stretch with the checking table: the same calls with the
// same values, and each frame's status text as the host showed it. Sets
// `shown` to the first status text.
std::string CheckReplay(const Callee& callee, const std::vector<std::string>& statuses, std::string* shown) {
  replay::ResetFaithful();
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    BareFrame(callee, i);
    if (!replay::ReplayFaithful()) return "frame " + std::to_string(i) + " left the recorded calls";
    if (statuses[i] != replay::LastShownText()) return "frame " + std::to_string(i) + " showed another status";
    if (shown->empty()) *shown = statuses[i];
  }
  return {};
}

void Self(benchmark::State& state, Busiest busiest, const std::string& name) {
  std::unique_ptr<Scene> scene = benchmarks::MakeScene(busiest);
  scene->onLoad = [](host::Plugin& p) { replay::Use(p, replay::ForwardingTable()); };
  if (!scene->Build()) {
    state.SkipWithError("the plug-in did not reach the state");
    return;
  }
  host::Plugin& plugin = scene->Plugin();
  replay::Image image;  // holds the forwarding table, so each restore is followed by a Use
  if (!image.Take(plugin)) {
    state.SkipWithError("the plug-in's library was not found");
    return;
  }
  std::string error;
  const std::vector<std::string> statuses = RecordStretch(*scene, &error);
  if (error.empty() && statuses.empty()) error = "no frame was recorded in the state";
  const Callee callee = CalleeOf(*scene);
  std::string shown;
  if (error.empty()) {
    image.Restore();
    replay::Use(plugin, replay::CheckingTable());
    error = CheckReplay(callee, statuses, &shown);
  }
  if (!error.empty()) {
    image.Restore();
    replay::Use(plugin, replay::ForwardingTable());
    state.SkipWithError(error.c_str());
    return;
  }

  const auto restart = [&] {
    image.Restore();
    replay::Use(plugin, replay::BareTable());
  };
  // Each iteration is one pass over the whole stretch from its image, timed
  // by one pair of readings: the clock's cost is then a pair's in some
  // hundreds of frames, and is taken off as well.
  const double clock = ClockPairNanoseconds();
  const std::size_t frames = statuses.size();
  replay::ResetFaithful();
  std::int64_t nanoseconds = 0;
  long allocations = 0;
  for (auto _ : state) {
    restart();
    const long before = host::meter::PluginAllocations();
    const std::int64_t pass = BarePass(callee, frames);
    allocations += host::meter::PluginAllocations() - before;
    nanoseconds += pass;
    state.SetIterationTime(double(pass) * 1e-9);
  }
  // As many passes of the answers alone; they touch nothing of the plug-in.
  std::int64_t answered = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    answered += AnswersPass(frames, true);
    answered -= AnswersPass(frames, false);
  }
  const bool faithful = replay::ReplayFaithful();
  image.Restore();  // as the host last knew it, for the host's unload
  replay::Use(plugin, replay::ForwardingTable());
  if (!faithful) {
    state.SkipWithError("a timed pass left the recorded calls");
    return;
  }
  gAllocated = gAllocated || allocations != 0;

  const double timed = double(state.iterations()) * double(frames);
  const double gross = double(nanoseconds) / timed;
  const double self = gross - clock / double(frames);
  gSelfNanoseconds[name] = self;
  const double answers = double(answered) / timed;  // the clock pairs cancel
  gAnswersNanoseconds[name] = answers;
  gCallsPerFrame[name] = replay::RecordedCallsPerFrame();
  const double metered = self + double(MeteredCalls(callee)) * clock;
  gMeteredNanoseconds[name] = metered;
  state.counters["clock_ns"] = clock;
  state.counters["gross_ns"] = gross;
  state.counters["allocs_per_frame"] = double(allocations) / timed;
  state.counters["stretch_frames"] = double(frames);
  state.counters["self_ns"] = self;
  state.counters["calls_per_frame"] = gCallsPerFrame[name];
  state.counters["answers_ns"] = answers;
  const auto floor = gSelfNanoseconds.find(kFloorName);
  const auto through = gThroughHostNanoseconds.find(name);
  if (through != gThroughHostNanoseconds.end()) {
    state.counters["through_host_ns"] = through->second;
    state.counters["host_ns"] = through->second - metered;
  }
  if (floor != gSelfNanoseconds.end()) {
    state.counters["floor_ns"] = floor->second;
    state.counters["self_x_floor"] = self / floor->second;
    state.counters["least_x_floor"] = (floor->second + answers) / floor->second;
    if (through != gThroughHostNanoseconds.end()) {
      state.counters["host_x_floor"] = (through->second - metered) / floor->second;
    }
  }
  if (!shown.empty()) state.SetLabel("shows \"" + shown + "\"");
}

void Register() {
  for (const benchmarks::NamedState& s : benchmarks::kBusiestStates) {
    const Busiest busiest = s.state;
    const std::string name = s.name;
    benchmark::RegisterBenchmark(("through_host/" + name).c_str(),
                                 [busiest, name](benchmark::State& st) { ThroughHost(st, busiest, name); })
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("self/" + name).c_str(),
                                 [busiest, name](benchmark::State& st) { Self(st, busiest, name); })
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
  }
}

void PrintSummary() {
  const auto floor = gSelfNanoseconds.find(kFloorName);
  if (floor == gSelfNanoseconds.end() || gSelfNanoseconds.size() < 2) return;
  std::printf("\n%-36s %9s %9s %13s %9s %12s %12s %9s %9s %14s\n", "state (ns per frame)", "self", "host",
              "through host", "floor", "self/floor", "host/floor", "calls", "answers", "least/floor");
  for (const benchmarks::NamedState& s : benchmarks::kBusiestStates) {
    const auto self = gSelfNanoseconds.find(s.name);
    const auto through = gThroughHostNanoseconds.find(s.name);
    if (self == gSelfNanoseconds.end() || through == gThroughHostNanoseconds.end()) continue;
    const double host = through->second - gMeteredNanoseconds[s.name];
    const double answers = gAnswersNanoseconds[s.name];
    std::printf("%-36s %9.1f %9.1f %13.1f %9.1f %12.2f %12.2f %9.1f %9.1f %14.2f\n", s.name, self->second, host,
                through->second, floor->second, self->second / floor->second, host / floor->second,
                gCallsPerFrame[s.name], answers, (floor->second + answers) / floor->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  for (int i = 1; i < argc; ++i) json = json || std::string_view(argv[i]) == "--benchmark_format=json";
  Register();
  const int status = benchmarks::RunChecked(argc, argv);
  if (!json) PrintSummary();
  if (gAllocated) std::fprintf(stderr, "plug-in code allocated on the heap during a frame\n");
  return gAllocated ? 1 : status;
}
