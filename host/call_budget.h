// A limit on the time one callback may take, for the validator: a callback
// whose wall time and processor time both pass it is a breach that names it.
// Both, so a callback the machine merely preempted passes; each callback's
// first call of a load is free, since it pays for lazy binding and cold
// caches. Off unless enabled: then the host reads no clock.
#pragma once

#include <cstdint>

namespace host {

struct Plugin;

class CallBudget {
 public:
  void Enable(double limitSeconds) { limitNanoseconds_ = static_cast<std::int64_t>(limitSeconds * 1e9); }
  bool Enabled() const { return limitNanoseconds_ > 0; }
  std::int64_t LimitNanoseconds() const { return limitNanoseconds_; }

  struct Mark {
    std::int64_t wall = 0;
    std::int64_t processor = 0;
  };
  static Mark Now();
  // The nanoseconds from `start` when both clocks passed the limit, else 0.
  std::int64_t Over(const Mark& start) const;

 private:
  std::int64_t limitNanoseconds_ = 0;
};

// The callback or export `entry` is of `plugin`, by name ("DLLOnTimeSlice").
const char* EntryName(const Plugin& plugin, void (*entry)());
// Its index among the entries, for the first-call allowance.
int EntryIndex(const Plugin& plugin, void (*entry)());

}  // namespace host
