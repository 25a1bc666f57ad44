#include "thermara/settings.h"

#include <cstring>

#include "frame/services.h"
#include "thermara/markers.h"

namespace thermara {
namespace {

constexpr char kSettingsPath[] = "modules\\pc\\Thermara.txt";
constexpr float kFeetPerNauticalMile = 6076.0f;
constexpr int kNameReadSize = 63;  // the host writes at most 62 characters and a terminator

// The file's radius is read into this and kept across readings.
float radiusMiles = 0.5f;

// Counts whose marker table would not fit in an int-sized allocation are
// taken as no names at all.
constexpr std::int32_t kMaxNameCount = 0x7fffffff / (kMarkersPerName * kMarkerEntryBytes);

}  // namespace

ThermalSettings& Settings() {
  static ThermalSettings settings;
  return settings;
}

void ReadThermalSettings() {
  ThermalSettings& s = Settings();
  char name[64] = {};  // not cleared between names: a missing name repeats the previous one

  frame::StreamRecord stream{};
  std::strncpy(stream.path, kSettingsPath, sizeof stream.path - 1);
  std::strncpy(stream.mode, "rt", sizeof stream.mode - 1);
  if (frame::HostOpenStream(&stream) == 0) return;

  frame::HostReadStreamDouble(&s.lift, &stream);
  frame::HostReadStreamDouble(&s.referenceTemperature, &stream);
  frame::HostReadStreamInt(&s.ceilingBase, &stream);
  frame::HostReadStreamFloat(&radiusMiles, &stream);
  s.radiusFeet = radiusMiles * kFeetPerNauticalMile;
  frame::HostReadStreamInt(&s.nameCount, &stream);

  if (s.nameCount > kMaxNameCount) s.nameCount = 0;
  if (s.nameCount > 0) {
    s.markerNames = static_cast<char**>(frame::HostAllocateMemory(s.nameCount * int(sizeof(char*))));
    if (s.markerNames == nullptr)
      s.nameCount = 0;
    else
      AllocateMarkerTable(kMarkersPerName * s.nameCount);
  }
  for (std::int32_t i = 0; i < s.nameCount; ++i) {
    frame::HostReadStreamString(name, kNameReadSize, &stream);
    name[sizeof name - 1] = '\0';
    const std::size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(frame::HostAllocateMemory(int(length + 1)));
    if (copy != nullptr) std::memcpy(copy, name, length + 1);
    s.markerNames[i] = copy;
  }
  frame::HostCloseStream(&stream);
}

void ReleaseNamesAndMarkers() {
  ThermalSettings& s = Settings();
  if (s.markerNames == nullptr) return;
  for (std::int32_t i = 0; i < s.nameCount; ++i) frame::HostFreeMemory(s.markerNames[i]);
  DestroyMarkers();
  frame::HostFreeMemory(s.markerNames);
  s.markerNames = nullptr;
  s.nameCount = 0;
}

}  // namespace thermara
