/*
 * Gathers the clock time between Enter and Leave in a plug-in's live entry, and at EndFrame folds
 * it into that plug-in's lasting figures. An entry refers to its figures by index, which stays
 * right because figures_ only grows.
 */
#include "host/time_meter.h"

#include <algorithm>
#include <chrono>

namespace host {

std::int64_t TimeMeter::SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TimeMeter::Track(const void* plugin, std::string name) {
  // Tracking the same address again replaces its live entry and starts new figures.
  Untrack(plugin);
  figures_.push_back(Figures{std::move(name)});
  live_.push_back(Live{plugin, figures_.size() - 1, 0});
  current_ = nullptr;  // the vector may have moved
}

void TimeMeter::Untrack(const void* plugin) {
  std::erase_if(live_, [plugin](const Live& l) { return l.plugin == plugin; });
  current_ = nullptr;
}

void TimeMeter::Enter(const void* plugin) {
  if (!enabled_ || !inFrame_) return;
  for (Live& l : live_) {
    if (l.plugin == plugin) {
      current_ = &l;
      enteredAt_ = clock_();
      return;
    }
  }
}

void TimeMeter::Leave() {
  if (current_ == nullptr) return;
  // Added and not assigned, since a plug-in may be entered several times in one frame.
  current_->frameNanoseconds += clock_() - enteredAt_;
  current_ = nullptr;
}

void TimeMeter::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;
  for (Live& l : live_) {
    Figures& f = figures_[l.index];
    const std::int64_t t = l.frameNanoseconds;
    l.frameNanoseconds = 0;
    // The first frame sets both limits; otherwise the initial 0 would remain the minimum for good.
    f.minNanoseconds = f.frames == 0 ? t : std::min(f.minNanoseconds, t);
    f.maxNanoseconds = f.frames == 0 ? t : std::max(f.maxNanoseconds, t);
    f.totalNanoseconds += t;
    f.lastNanoseconds = t;
    ++f.frames;
  }
}

const TimeMeter::Figures* TimeMeter::Find(const std::string& name) const {
  for (const Figures& f : figures_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace host
