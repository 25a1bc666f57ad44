// The glider's climbs, looked at once a simulated second from the world:
// which reported thermal it is in, what it gained in each since it entered,
// and how many different thermals it climbed in.
#pragma once

#include <array>
#include <vector>

#include "frame/records.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::flight {

class ClimbWatch {
 public:
  // A thermal counts as used once the glider has climbed this much in it.
  static constexpr double kUsedClimbFeet = 300.0;

  enum class Event { kNone, kEntered, kLeft, kUsed };

  // `radiusFeet` as thermara takes it from its settings: a column holds what
  // lies horizontally no farther than that from its centre, as it lifts.
  explicit ClimbWatch(double radiusFeet) : radiusFeet_(radiusFeet) {}

  // Once a second; `free` while the glider flies on its own (after release).
  Event Look(const std::array<record::ThermalSample, 3>& thermals, const frame::Position& where, bool free);

  bool Inside() const { return inside_; }
  // The thermal it is in, or was in last.
  const record::ThermalSample& Current() const { return current_; }
  double BestClimbFeet() const { return best_; }
  int ThermalsUsed() const { return static_cast<int>(used_.size()); }

 private:
  // The reported thermal whose column holds `where`, if any.
  const record::ThermalSample* ColumnOver(const std::array<record::ThermalSample, 3>& thermals,
                                          const frame::Position& where) const;

  double radiusFeet_;
  bool inside_ = false;
  record::ThermalSample current_{};
  double entryAltitude_ = 0.0;
  double lowest_ = 0.0;  // in the column, since it entered
  bool currentUsed_ = false;
  double best_ = 0.0;
  std::vector<record::ThermalSample> used_;  // their centres
};

}  // namespace simhost::flight
