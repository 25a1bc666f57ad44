// Simulated time of day and date. The clock runs with the frame times.
#pragma once

#include "frame/records.h"

namespace host::world {

class Clock {
 public:
  void Advance(double seconds);

  // Whole hours, minutes and seconds; the fourth int is always 0.
  frame::TimeOfDay TimeOfDay() const;
  // Values out of their ranges wrap around the day.
  void SetTimeOfDay(const frame::TimeOfDay& time);
  double SecondsOfDay() const { return secondsOfDay_; }
  void SetSecondsOfDay(double seconds);

  frame::CalendarDate date{6, 21, 2003};

 private:
  double secondsOfDay_ = 12 * 3600.0;
};

}  // namespace host::world
