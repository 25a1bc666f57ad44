// The weather plug-in's settings and the keys of its settings document.
#pragma once

#include <cstdint>

#include "nimbra/settings_document.h"

namespace nimbra {

// Host units throughout; nothing is range-checked.
struct WeatherSettings {
  std::int32_t hour;
  double altimeter;
  double visibility;
  std::int32_t surfaceTemperature;
  std::int32_t dewPoint;
  std::int32_t layerActive;
  std::int32_t layerType;
  std::int32_t layerAltitude;
  std::int32_t layerHeight;
  std::int32_t windFluctuates;  // only its low byte reaches the host
};

// What a key missing from the document gives.
inline constexpr WeatherSettings kDefaultWeatherSettings{13, 29.92, 45.0, 75, 41, 1, 4, 7500, 2000, 1};
inline constexpr double kDefaultVariationPeriod = 600.0;

// The eleven lookups, in the document's reading order. A key whose text is
// no number leaves its field as it was.
void ReadWeatherSettings(const SettingsDocument& document, WeatherSettings& settings, double& variationPeriod);

}  // namespace nimbra
