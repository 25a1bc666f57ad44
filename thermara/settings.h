// The thermal settings: read once per instance from the host's stream
// services, kept until the instance ends.
#pragma once

#include <cstdint>

namespace thermara {

struct ThermalSettings {
  double lift = 0.0;                  // altitude step of a lift pass at temperature factor 1
  double referenceTemperature = 0.0;  // surface temperature at which the factor is 1
  std::int32_t ceilingBase = 0;       // a new thermal's ceiling is this x factor / 1.066
  float radiusFeet = 0.0f;
  std::int32_t nameCount = 0;
  char** markerNames = nullptr;  // nameCount texts in host memory
  bool started = false;          // the set-up has run for the current instance
};

ThermalSettings& Settings();

// "modules\pc\Thermara.txt": lift, reference temperature, ceiling base,
// radius in nautical miles, name count, then that many model names. A file
// that cannot be opened changes nothing; an item that does not parse leaves
// its field as it was.
void ReadThermalSettings();

// Frees the names, destroys the marker objects and frees the name table;
// the numeric fields stay.
void ReleaseNamesAndMarkers();

}  // namespace thermara
