// A whole flight through the reference host with the shipped host folder:
// the user's glider flies south past the one thermal tile, thermals are
// placed at the tile's centre, and the glider climbs while inside them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/thermara/thermara_fixture.h"

namespace thermara_test {
namespace {

using Flight = Thermara;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kPi = 3.141592653589793;
constexpr double kShippedLift = 0.15;  // the first item of the shipped Thermara.txt

TEST_F(Flight, TheGliderClimbsInsideTheThermalOfTheShippedSettings) {
  std::filesystem::copy(std::string(GLIDING_SOURCE_DIR) + "/addon", ".",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  host_->world.weather.surfaceTemperature = 75;
  host_->world.terrain.SetTile({104, 105}, host::world::Tile{61, 40000.0f, 0.0});  // centre (6270, 6330)
  host::world::WorldObject& glider = host_->world.objects.User();
  glider.position = frame::Position{6365.0, 6330.0, 3000.0};  // the tile north of its neighbour
  glider.orientation = frame::Orientation{0.0, kPi, 0.0};     // south
  glider.speedKnots = 60.0;

  StartInstance();
  ASSERT_EQ(CreatedObjects().size(), 6u);
  EXPECT_EQ(CreatedObjects()[1]->model, "thermal_ring");
  EXPECT_EQ(CreatedObjects()[0]->size, 0.3) << "from thermal_cloud.boy";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data"), {}), 1) << "only .keep";

  const frame::Position centre{6270.0, 6330.0, 0.0};
  int framesInside = 0;
  double gainedInside = 0.0;
  for (int frame = 0; frame < 150 * 60; ++frame) {
    const double before = glider.position.altitude;
    host_->Step(kFrameSeconds);
    const double climb = glider.position.altitude - before;
    // The lift only changes the altitude: where the glider is now is where the pass saw it.
    const double fromCentre = std::hypot(glider.position.x - centre.x, glider.position.y - centre.y);
    if (fromCentre < 29.9) {
      ++framesInside;
      gainedInside += climb;
      ASSERT_NEAR(climb, kShippedLift, 1e-9) << frame;
    } else if (fromCentre > 30.1) {
      ASSERT_GE(climb, 0.0) << frame;  // at most a background lift
      ASSERT_LE(climb, 0.4 * kShippedLift + 1e-9) << frame;
    }
  }
  EXPECT_GT(framesInside, 50 * 60);
  EXPECT_GT(gainedInside, 3000 * kShippedLift);
  // Each new tile around the thermal tile reports it again, into the next far (empty) slot.
  EXPECT_EQ(host_->ledger.messages.back().text, "6270.00 6330.00 6270.00 6330.00 6270.00 6330.00 ");
  EXPECT_EQ(CreatedObjects()[1]->position.x, 6271.0);
  EXPECT_EQ(CreatedObjects()[1]->position.altitude, 5330.0 / 1.065999984741211);  // the shipped base over 1.066f
}

// On a cross-country flight the thermals follow the glider: once it is more
// than five nautical miles from a thermal, a tile reported around it takes
// that thermal's slot. The text then shows the new centre, and the old one
// lifts no more.
TEST_F(Flight, AThermalLeftFiveMilesBehindIsReplacedAndNoLongerLifts) {
  std::filesystem::copy(std::string(GLIDING_SOURCE_DIR) + "/addon", ".",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  host_->world.weather.surfaceTemperature = 75;
  const host::world::TileKey near{104, 105}, far{112, 105};  // centres (6270, 6330) and (6750, 6330), 8 nm apart
  host_->world.terrain.SetTile(near, host::world::Tile{61, 40000.0f, 0.0});
  host_->world.terrain.SetTile(far, host::world::Tile{61, 40000.0f, 0.0});
  StartInstance();
  const auto lastText = [&] { return host_->ledger.messages.back().text; };

  // Three tiles entered beside the first thermal tile fill the three slots
  // with it (the slots start at the origin, far from where the glider was).
  PutUser(6390.0, 6450.0, 3000.0);
  for (const auto& [x, y] : {std::pair{6330.0, 6330.0}, {6330.0, 6390.0}, {6270.0, 6390.0}}) PutUser(x, y, 3000.0);
  EXPECT_EQ(lastText(), "6270.00 6330.00 6270.00 6330.00 6270.00 6330.00 ");
  PutUser(6270.0, 6330.0, 3000.0);
  EXPECT_NEAR(ClimbOfFrame(), kShippedLift, 1e-9) << "inside the first thermal";

  // Away north, then into three tiles around the far one: each takes a slot.
  PutUser(6870.0, 6330.0, 3000.0);
  const char* const texts[] = {"6750.00 6330.00 6270.00 6330.00 6270.00 6330.00 ",
                               "6750.00 6330.00 6750.00 6330.00 6270.00 6330.00 ",
                               "6750.00 6330.00 6750.00 6330.00 6750.00 6330.00 "};
  int entered = 0;
  for (const auto& [x, y] : {std::pair{6810.0, 6330.0}, {6810.0, 6390.0}, {6750.0, 6390.0}}) {
    PutUser(x, y, 3000.0);
    EXPECT_EQ(lastText(), texts[entered++]);
  }
  PutUser(6750.0, 6330.0, 3000.0);
  EXPECT_NEAR(ClimbOfFrame(), kShippedLift, 1e-9) << "inside the new thermal";

  // Back over the old centre, its tile now plain ground so that no report
  // places it anew: what is left is at most the weak lift outside thermals.
  host_->world.terrain.SetTile(near, host::world::Tile{});
  PutUser(6270.0, 6330.0, 3000.0);
  EXPECT_EQ(lastText(), texts[2]);
  for (int frame = 0; frame < 600; ++frame) ASSERT_LE(ClimbOfFrame(), 0.4 * kShippedLift + 1e-9) << frame;
}

}  // namespace
}  // namespace thermara_test
