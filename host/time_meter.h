// Wall time each plug-in spends inside its callbacks during a frame, and its
// minimum, mean and maximum per frame over the frames metered. Off until
// enabled: then the host reads no clock at all. Time inside host services a
// callback calls counts as the plug-in's, since the frame waits for it alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class TimeMeter {
 public:
  // Nanoseconds on a monotonic clock.
  using Clock = std::int64_t (*)();
  static std::int64_t SteadyNanoseconds();

  struct Figures {
    std::string name;
    std::int64_t frames = 0;
    std::int64_t minNanoseconds = 0;
    std::int64_t maxNanoseconds = 0;
    std::int64_t totalNanoseconds = 0;
    std::int64_t lastNanoseconds = 0;  // the latest frame's
    double MeanNanoseconds() const { return frames == 0 ? 0.0 : double(totalNanoseconds) / double(frames); }
  };

  void Enable(Clock clock = SteadyNanoseconds) {
    clock_ = clock;
    enabled_ = true;
  }
  void Disable() { enabled_ = false; }
  bool Enabled() const { return enabled_; }

  // A plug-in is metered from its load; its figures outlive its unload.
  // These allocate, so the host calls them at load and unload only.
  void Track(const void* plugin, std::string name);
  void Untrack(const void* plugin);

  // Around a frame; a callback outside every frame is not counted.
  void BeginFrame() {
    if (enabled_) inFrame_ = true;
  }
  void EndFrame();
  // Around the outermost callback into `plugin`.
  void Enter(const void* plugin);
  void Leave();

  const std::vector<Figures>& All() const { return figures_; }
  // Null when no plug-in of that name was tracked.
  const Figures* Find(const std::string& name) const;

 private:
  struct Live {
    const void* plugin;
    std::size_t index;  // into figures_
    std::int64_t frameNanoseconds;
  };
  bool enabled_ = false;
  bool inFrame_ = false;
  Clock clock_ = SteadyNanoseconds;
  std::vector<Figures> figures_;
  std::vector<Live> live_;
  Live* current_ = nullptr;
  std::int64_t enteredAt_ = 0;
};

}  // namespace host
