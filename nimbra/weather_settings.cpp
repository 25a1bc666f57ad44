/*
 * Fills the weather settings and the variation period from the settings document, one lookup per
 * field, each paired with the default for a missing key.
 */
#include "nimbra/weather_settings.h"

namespace nimbra {

void ReadWeatherSettings(const SettingsDocument& document, WeatherSettings& s, double& variationPeriod) {
  const WeatherSettings& d = kDefaultWeatherSettings;
  document.GetInteger("PARAMS:TIME_HOUR", s.hour, d.hour);
  document.GetReal("PARAMS:WEATHER:VISIBILITY", s.visibility, d.visibility);
  document.GetReal("PARAMS:WEATHER:ALTIMETER", s.altimeter, d.altimeter);
  document.GetInteger("PARAMS:WEATHER:SURFACE_TEMP", s.surfaceTemperature, d.surfaceTemperature);
  document.GetInteger("PARAMS:WEATHER:DEW_POINT_TEMP", s.dewPoint, d.dewPoint);
  document.GetInteger("PARAMS:WEATHER:LAYER_ACTIVE", s.layerActive, d.layerActive);
  document.GetInteger("PARAMS:WEATHER:LAYER_TYPE", s.layerType, d.layerType);
  document.GetInteger("PARAMS:WEATHER:LAYER_ALT", s.layerAltitude, d.layerAltitude);
  document.GetInteger("PARAMS:WEATHER:LAYER_HEIGHT", s.layerHeight, d.layerHeight);
  document.GetInteger("PARAMS:WEATHER:WIND_FLUCTUATES", s.windFluctuates, d.windFluctuates);
  // The period lives outside the settings struct, so its default is a separate constant. Text that
  // is no number keeps the caller's value, 30 in a fresh cycle, not 600.
  document.GetReal("PARAMS:METEO_TIMER_SEC", variationPeriod, kDefaultVariationPeriod);
}

}  // namespace nimbra
