// The thermal library loaded by a fresh reference host in a scratch folder,
// with helpers to write its settings, report areas and fly one frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/records.h"
#include "frame/tags.h"
#include "host/host.h"
#include "tests/support/host_fixture.h"

namespace thermara_test {

// Lift 2, reference temperature 75, ceiling base 5330, radius 0.5 nm
// (30 arc-seconds), two marker names.
inline constexpr char kSettings[] = "2.0 75 5330 0.5 2 cloud core\n";
// 5330 over 1.066 taken in single precision (1.065999984741211): a shade
// above 5000.
inline constexpr double kCeiling = 5330.0 / 1.065999984741211;
// Arc-seconds per five nautical miles.
inline constexpr double kFiveMiles = 300.0;

class Thermara : public testing_support::HostTest {
 protected:
  Thermara();

  // Unloads, and loads the library afresh into a new host in the same folder.
  void Reload();
  // Reload with the calendar at `seconds` while the library seeds its generator.
  void ReloadSeeded(std::int64_t seconds);

  void WriteSettings(const std::string& text);
  // Creates and starts the one instance.
  host::Instance* StartInstance();
  // Every area value is above five nautical miles unless a test says otherwise.
  void SetPositionValue(float value);
  // The elevation of the ground everywhere, in feet.
  void SetGroundElevation(double feet);

  // Calls the area callback with corners a and b.
  int Area(double ax, double ay, double bx, double by, int code = 61);
  // A thermal centred on (x, y), a zero-sized area.
  void PlaceAt(double x, double y) { Area(x, y, x, y); }

  // Places the user and lets one lift pass see it (area events measure from there).
  void PutUser(double x, double y, double altitude);
  frame::Position& User() { return host_->world.objects.User().position; }

  // The thermal texts the host received in one frame of `seconds`.
  std::vector<std::string> Frame(double seconds = 0.02);
  // The altitude change of one frame.
  double ClimbOfFrame(double seconds = 0.02);

  // Objects the plug-in created, in creation order.
  std::vector<const host::world::WorldObject*> CreatedObjects() const;

  host::Plugin* plugin_ = nullptr;
  host::Instance* instance_ = nullptr;

 private:
  void LoadIntoNewHost();

  host::world::Tile ground_{};
};

}  // namespace thermara_test
