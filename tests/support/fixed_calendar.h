// The calendar the plug-ins seed their random generators from, fixed for a
// test so a seeded outcome replays exactly. The test executable defines the
// platform's `time` and exports it, so the plug-ins it loads read this one.
#pragma once

#include <cstdint>

namespace testing_support {

// Until the scope ends, every read of the calendar gives `seconds`.
class FixedCalendar {
 public:
  explicit FixedCalendar(std::int64_t seconds);
  ~FixedCalendar();
  FixedCalendar(const FixedCalendar&) = delete;
  FixedCalendar& operator=(const FixedCalendar&) = delete;
};

}  // namespace testing_support
