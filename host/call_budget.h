// A limit on the time one callback may take, for the validator: a callback
// whose own wall time and processor time both pass it is a breach that names
// it. Its own: the time of the host services it calls is the host's, and
// this host reads a file where another keeps it in memory. Both clocks, so a
// callback the machine merely preempted passes; each callback's first call
// of a load is free, since it pays for lazy binding and cold caches. Off
// unless enabled: then the host reads no clock. A loaded machine can still
// stall any callback past the limit on both clocks (a virtual processor
// descheduled, the file system's locks): the validator counts a breach only
// when flying the test again repeats it, see validator.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // At the start of an outermost callback.
  Mark Start();
  // The callback's own nanoseconds from `start` when both clocks passed the
  // limit, else 0. Processor time in services is not read (a system call
  // each time): their wall time, never less, is taken off both clocks.
  std::int64_t Over(const Mark& start) const;

  // Around every host service; nested ones count once.
  class InService {
   public:
    // Inline: with the budget off, every service pays one predictable branch.
    explicit InService(CallBudget& budget) : budget_(budget) {
      if (budget_.Enabled()) budget_.EnterService();
    }
    ~InService() {
      if (budget_.Enabled()) budget_.LeaveService();
    }
    InService(const InService&) = delete;
    InService& operator=(const InService&) = delete;

   private:
    CallBudget& budget_;
  };
  // The breach's text for `entry` having taken `took` nanoseconds.
  std::string BreachText(const char* entry, std::int64_t took) const;

 private:
  void EnterService();
  void LeaveService();
  static Mark Now();
  static std::int64_t WallNow();

  std::int64_t limitNanoseconds_ = 0;
  int serviceDepth_ = 0;
  std::int64_t serviceStart_ = 0;
  std::int64_t serviceNanoseconds_ = 0;  // in services since the callback's start
};

// The callback or export `entry` is of `plugin`, by name ("DLLOnTimeSlice").
const char* EntryName(const Plugin& plugin, void (*entry)());
// Its index among the entries, for the first-call allowance.
int EntryIndex(const Plugin& plugin, void (*entry)());

// A budget breach's line taken apart: what it names before its time
// ("frame 8, ...: DLLOnKey"), the same in every flight that repeats it, and
// the milliseconds ("1.371"). Both empty for any other line.
struct OverBudgetLine {
  std::string_view place;
  std::string_view milliseconds;
};
OverBudgetLine ReadOverBudget(std::string_view line);

}  // namespace host
