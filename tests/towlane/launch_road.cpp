/*
 * Sets the scene for the launch tests: it copies the host files into the working folder, lays one
 * runway with the user's glider behind it, and advances the host by single frames. The host is
 * changed in place, so the airfield has to be laid before a launch site is built on it.
 */
#include "tests/towlane/launch_road.h"

#include <filesystem>

namespace towlane_road {

void CopyHostFiles() {
  const std::filesystem::path shipped = std::filesystem::path(GLIDING_SOURCE_DIR) / "addon";
  for (const char* name : {"Towlane.win", "buddy_gglider0.boy"}) {
    // Each test copies again into the same folder; without overwriting, the second copy would
    // throw.
    std::filesystem::copy_file(shipped / name, name, std::filesystem::copy_options::overwrite_existing);
  }
}

void BuildAirfield(host::Host& host) {
  host::world::World& world = host.world;
  world.terrain.SetDefaultTile(host::world::Tile{0, 0.0f, kFieldElevation});
  // End 1 at the south, pointing out southward; end 2 at the north.
  world.airports.Add(host::world::Airport{
      "TWLN",
      {host::world::RunwayDefinition{1,
                                     {180.0f, frame::Position{0.0, 0.0, kFieldElevation}},
                                     {0.0f, frame::Position{50.0, 0.0, kFieldElevation}}}}});
  host::world::WorldObject& user = world.objects.User();
  user.title = "Glider";
  user.size = kUserSize;
  user.restHeightFeet = 2.0;
  // The altitude is the field plus the rest height above, so the glider starts standing on the
  // ground.
  user.position = frame::Position{-2.0, 0.0, kFieldElevation + 2.0};
  user.orientation = frame::Orientation{0.0, 0.0, 0.0};
  user.speedKnots = 0.0;
}

std::vector<std::string> Frame(host::Host& host, host::pilot::UserPilot& pilot) {
  // Taken before the pilot acts, so that texts from both the pilot's actions and the step are
  // returned.
  const std::size_t before = host.ledger.statusTexts.size();
  pilot.Fly();
  host.Step(kFrameSeconds);
  std::vector<std::string> texts;
  for (std::size_t i = before; i < host.ledger.statusTexts.size(); ++i) texts.push_back(host.ledger.statusTexts[i].text);
  return texts;
}

}  // namespace towlane_road
