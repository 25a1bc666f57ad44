// The command-line reference host. For now it flies one short flight: the
// user's glider cruises level, climbs, and levels off again while the needle
// plug-in drives its gauge; each needle value the host receives is printed.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "frame/tags.h"
#include "host/host.h"

namespace {

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

struct Leg {
  const char* name;
  double seconds;
  double pitchRadians;  // negative is nose up
};

}  // namespace

int main() {
  const std::filesystem::path here = ExecutableFolder();
  const std::filesystem::path plugins = std::filesystem::weakly_canonical(here / ".." / ".." / "plugins");
  const std::filesystem::path folder = here / "session";

  host::Host host(folder.string());
  std::string error;
  if (host.Load((plugins / "vexilo.so").string(), &error) == nullptr) {
    std::fprintf(stderr, "simhost: %s\n", error.c_str());
    return 1;
  }
  host.Start();

  host::world::WorldObject& glider = host.world.objects.User();
  glider.title = "Glider";
  glider.position = frame::Position{0.0, 0.0, 3000.0};
  glider.orientation = frame::Orientation{0.0, 0.0, 0.0};
  glider.speedKnots = 60.0;
  host.CreateInstance(frame::tag::subs, frame::tag::vxlo, {{frame::tag::user, "Glider"}});

  constexpr double kFrameSeconds = 1.0 / 60.0;
  const Leg legs[] = {{"level", 5.0, 0.0}, {"climb", 20.0, -0.1}, {"level", 15.0, 0.0}};
  std::printf("%8s  %-6s %10s %12s\n", "time s", "leg", "alt ft", "needle");
  std::size_t printed = 0;
  double time = 0.0;
  for (const Leg& leg : legs) {
    glider.orientation.pitch = leg.pitchRadians;
    for (int frame = 0; frame < static_cast<int>(leg.seconds / kFrameSeconds + 0.5); ++frame) {
      host.Step(kFrameSeconds);
      time += kFrameSeconds;
      const auto& messages = host.ledger.messages;
      // One line per second of flight, with the latest value the gauge got.
      if (messages.size() > printed && static_cast<long>(time * 60.0 + 0.5) % 60 == 0) {
        std::printf("%8.2f  %-6s %10.1f %12.0f\n", time, leg.name, glider.position.altitude, messages.back().real);
        printed = messages.size();
      }
    }
  }
  std::printf("%zu needle values received\n", host.ledger.messages.size());

  host.Unload();
  for (const std::string& breach : host.ledger.breaches) std::fprintf(stderr, "breach: %s\n", breach.c_str());
  return host.ledger.breaches.empty() ? 0 : 1;
}
