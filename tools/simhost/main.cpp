// The command-line reference host. It flies one gliding session with the four
// plug-ins loaded: the weather plug-in sets the clock and the weather, the
// user opens the launch window, starts and attaches, "GLD1" tows the glider up
// from the runway, the glider releases about 2000 ft above the field and
// flies to a thermal and climbs in it while the tow aircraft flies its circuit, lands and
// rolls out. What the plug-ins show is printed as it happens.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "frame/tags.h"
#include "host/host.h"
#include "host/pilot/user_pilot.h"
#include "host/world/geometry.h"

namespace {

using namespace frame::tag;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kSessionSeconds = 15.0 * 60.0;
constexpr double kFieldElevation = 500.0;
constexpr double kReleaseAboveField = 2000.0;
// The airfield lies far from the origin: thermal slots start out at the
// origin and are only replaced once they are more than 5 nm from the user.
constexpr double kFieldX = 6000.0;  // arc-seconds north
constexpr double kFieldY = 6000.0;  // arc-seconds east
constexpr double kTileArcSeconds = 60.0;
constexpr std::int32_t kThermalRow = 107;  // about 7.5 nm north of the runway
constexpr std::int32_t kThermalAreaCode = 61;
constexpr float kThermalPositionValue = 40000.0f;
// A turn of about 500 ft radius at glide speed: well inside a thermal.
constexpr double kCircleRadiansPerSecond = 0.19;

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

// An airfield whose runway runs north from (kFieldX, kFieldY), a row of
// thermal tiles across the glider's way north, and the glider at rest behind
// the runway's start.
void BuildWorld(host::world::World& world) {
  using host::world::Tile;
  world.terrain.SetDefaultTile(Tile{0, 0.0f, kFieldElevation});
  const auto column = static_cast<std::int32_t>(kFieldY / kTileArcSeconds);
  for (std::int32_t c = column - 1; c <= column + 1; ++c) {
    world.terrain.SetTile({kThermalRow, c}, Tile{kThermalAreaCode, kThermalPositionValue, kFieldElevation});
  }
  // End 1 at the south, pointing out southward; end 2 at the north.
  world.airports.Add(host::world::Airport{
      "QGLD",
      {host::world::RunwayDefinition{1,
                                     {180.0f, frame::Position{kFieldX, kFieldY, kFieldElevation}},
                                     {0.0f, frame::Position{kFieldX + 50.0, kFieldY, kFieldElevation}}}}});
  host::world::WorldObject& user = world.objects.User();
  user.title = "Glider";
  user.size = 0.2;  // a 200 ft rope
  user.restHeightFeet = 2.0;
  user.position = frame::Position{kFieldX - 2.0, kFieldY, kFieldElevation + 2.0};
  user.orientation = frame::Orientation{0.0, 0.0, 0.0};
  user.speedKnots = 0.0;
}

const char* kPluginNames[] = {"nimbra", "thermara", "towlane", "vexilo"};

// What happened, for the summary.
struct Session {
  double towStart = -1.0;
  double releaseTime = -1.0;
  double releaseAltitude = 0.0;
  double tugTouchdown = -1.0;
  double tugStopped = -1.0;
  double bestThermalClimbFeet = 0.0;  // the largest climb in one pass through lift
  double climbStartAltitude = 0.0;
  bool climbing = false;
  long needleValues = 0;
  double needle = 0.0;
};

// The nearest active centre in thermara's text of centres ("x y " three
// times, "0 0 " for an empty slot).
std::optional<frame::Position> NearestThermal(const std::string& text, const frame::Position& from) {
  std::optional<frame::Position> nearest;
  const char* p = text.c_str();
  for (int slot = 0; slot < 3; ++slot) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p) break;
    p = end;
    const double y = std::strtod(p, &end);
    if (end == p) break;
    p = end;
    if (x == 0.0 && y == 0.0) continue;
    const frame::Position centre{x, y, 0.0};
    if (!nearest || host::world::HorizontalDistanceFeet(from, centre) < host::world::HorizontalDistanceFeet(from, *nearest)) {
      nearest = centre;
    }
  }
  return nearest;
}

const char* Phase(const Session& s, const host::world::World& world) {
  if (s.towStart < 0.0) return "on the ground";
  if (s.releaseTime < 0.0) return world.HeightAboveGroundFeet(world.objects.User()) > 0.0 ? "on tow" : "take-off";
  if (world.HeightAboveGroundFeet(world.objects.User()) == 0.0) return "landed";
  return s.climbing ? "climbing in lift" : "gliding";
}

void PrintWeather(double at, const frame::WeatherRecord& w) {
  std::printf("%8.1f  weather: surface %d, dew point %d, wind %d at %d gusting %d, layer %d ft high %d ft\n", at,
              w.surfaceTemperature, w.dewPoint, w.windDirection, w.windSpeed, w.gustSpeed, w.layerBase,
              w.layerHeight);
}

}  // namespace

int main() {
  const std::filesystem::path here = ExecutableFolder();
  const std::filesystem::path plugins = std::filesystem::weakly_canonical(here / ".." / ".." / "plugins");
  host::Host host((here / "session").string());
  for (const char* name : kPluginNames) {
    std::string error;
    if (host.Load((plugins / (std::string(name) + ".so")).string(), &error) == nullptr) {
      std::fprintf(stderr, "simhost: %s\n", error.c_str());
      return 1;
    }
  }
  BuildWorld(host.world);
  host.Start();
  host.CreateInstance(subs, nmbr);
  host.CreateInstance(subs, thra);
  host.CreateInstance(subs, mtwl);
  host.CreateInstance(subs, vxlo, {{user, "Glider"}});

  host::pilot::UserPilot pilot(host.world);
  host::world::WorldObject& glider = host.world.objects.User();
  Session s;
  std::size_t statusSeen = 0, messagesSeen = 0, shownSeen = 0, weatherSeen = 0;
  std::string thermalText;
  std::optional<frame::Position> target;
  double previousAltitude = glider.position.altitude;
  const long frames = std::lround(kSessionSeconds / kFrameSeconds);
  std::printf("%8s  %s\n", "time s", "what happened");
  for (long f = 1; f <= frames; ++f) {
    const double now = host.ledger.simSeconds;
    // The user's actions.
    if (f == 60) {
      host.ChooseMenuItem("Plugins", "Towlane");
      host.ClickControl(twln, sbtn);
    } else if (f == 90) {
      host.ClickControl(twln, lbtn);
    } else if (f == 120) {
      host.PressCommand(atch);
      pilot.KeepStationBehind("GLD1");
      s.towStart = now;
    } else if (s.towStart >= 0.0 && s.releaseTime < 0.0 &&
               glider.position.altitude > kFieldElevation + kReleaseAboveField) {
      host.PressCommand(dtch);
      pilot.Glide();
      s.releaseTime = now;
      s.releaseAltitude = glider.position.altitude;
    }
    pilot.Fly();
    host.Step(kFrameSeconds);
    const double t = host.ledger.simSeconds;

    // What the plug-ins showed this frame.
    for (; shownSeen < host.ledger.shownMessages.size(); ++shownSeen) {
      std::printf("%8.1f  message: \"%s\"\n", t, host.ledger.shownMessages[shownSeen].c_str());
    }
    for (; weatherSeen < host.ledger.weatherChanges.size(); ++weatherSeen) {
      PrintWeather(t, host.ledger.weatherChanges[weatherSeen].weather);
    }
    if (f == 1) {
      const frame::TimeOfDay clock = host.world.clock.TimeOfDay();
      std::printf("%8.1f  clock: %02d:%02d:%02d\n", t, clock.hour, clock.minute, clock.second);
    }
    for (; statusSeen < host.ledger.statusTexts.size(); ++statusSeen) {
      const std::string& text = host.ledger.statusTexts[statusSeen].text;
      const bool readout = text.rfind("dist=", 0) == 0 || text.rfind("STOPPED !", 0) == 0;
      // The per-frame readouts once every ten seconds; event texts always.
      if (!readout || f % 600 == 0) std::printf("%8.1f  status: %s\n", t, text.c_str());
    }
    for (; messagesSeen < host.ledger.messages.size(); ++messagesSeen) {
      const host::GaugeMessage& m = host.ledger.messages[messagesSeen];
      if (m.sender == vxlo) {
        ++s.needleValues;
        s.needle = m.real;
      }
      if (m.sender == thra && m.text != "0 0 0 0 0 0" && m.text != thermalText) {
        thermalText = m.text;
        std::printf("%8.1f  thermals: %s\n", t, thermalText.c_str());
      }
    }

    // The tow aircraft's landing and stop, seen from the world.
    const host::world::WorldObject* tug = host.world.objects.FindByName("GLD1");
    if (s.releaseTime >= 0.0 && s.tugTouchdown < 0.0 && tug != nullptr && host.world.HeightAboveGroundFeet(*tug) == 0.0) {
      s.tugTouchdown = t;
      std::printf("%8.1f  GLD1 touched down\n", t);
    }
    if (s.tugTouchdown >= 0.0 && s.tugStopped < 0.0 && tug == nullptr) {
      s.tugStopped = t;
      std::printf("%8.1f  GLD1 stopped and was removed\n", t);
    }

    // After release, once a second: circle the nearest thermal reported, if
    // any, else glide on.
    if (s.releaseTime >= 0.0 && f % 60 == 0) {
      const std::optional<frame::Position> centre = NearestThermal(thermalText, glider.position);
      if (centre && (!target || centre->x != target->x || centre->y != target->y)) {
        pilot.CircleAround(*centre, kCircleRadiansPerSecond * kFrameSeconds);
        std::printf("%8.1f  flying to the thermal at %.2f %.2f\n", t, centre->x, centre->y);
      }
      target = centre;
      const double gained = glider.position.altitude - previousAltitude;
      if (!s.climbing && gained > 1.0) {
        s.climbing = true;
        s.climbStartAltitude = previousAltitude;
        std::printf("%8.1f  lift: climbing from %.0f ft\n", t, previousAltitude);
      } else if (s.climbing && gained < -1.0) {
        s.climbing = false;
        std::printf("%8.1f  out of lift at %.0f ft\n", t, glider.position.altitude);
      }
      if (s.climbing) s.bestThermalClimbFeet = std::max(s.bestThermalClimbFeet, glider.position.altitude - s.climbStartAltitude);
    }
    if (f % 60 == 0) previousAltitude = glider.position.altitude;

    if (f % 1800 == 0) {
      const frame::TimeOfDay clock = host.world.clock.TimeOfDay();
      std::printf("%8.1f  progress: %02d:%02d %-16s altitude %6.0f ft, needle %+5.0f, %5.1f nm north of the runway\n",
                  t, clock.hour, clock.minute, Phase(s, host.world), glider.position.altitude, s.needle,
                  (glider.position.x - kFieldX) * host::world::kFeetPerArcSecond / host::world::kFeetPerNauticalMile);
    }
  }

  std::printf("\nsummary\n");
  std::printf("  tow: released at %.0f ft (%.0f ft above the field) after %.0f s on tow\n", s.releaseAltitude,
              s.releaseAltitude - kFieldElevation, s.releaseTime - s.towStart);
  std::printf("  tow aircraft: touched down at %.0f s, stopped at %.0f s\n", s.tugTouchdown, s.tugStopped);
  std::printf("  best climb in lift: %.0f ft\n", s.bestThermalClimbFeet);
  std::printf("  weather:\n");
  for (const host::WeatherChange& change : host.ledger.weatherChanges) PrintWeather(change.simSeconds, change.weather);
  std::printf("  %ld needle values received\n", s.needleValues);

  host.Unload();
  for (const std::string& breach : host.ledger.breaches) std::fprintf(stderr, "breach: %s\n", breach.c_str());
  const bool completed = s.releaseTime >= 0.0 && s.tugStopped >= 0.0 && s.bestThermalClimbFeet > 100.0;
  std::printf(completed ? "session complete\n" : "session incomplete\n");
  return host.ledger.breaches.empty() && completed ? 0 : 1;
}
