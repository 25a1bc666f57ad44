#include "nimbra/weather_cycle.h"

#include <cstring>
#include <exception>

#include "frame/numeric.h"
#include "frame/platform.h"
#include "frame/services.h"
#include "nimbra/settings_document.h"
#include "nimbra/wind.h"

namespace nimbra {
namespace {

// Relative to the host's folder; each folder and the file name match an
// existing entry that differs only in case, as on the host's platform.
constexpr const char* kSettingsPath = "MODULES\\PC\\Nimbra.xml";
constexpr std::int32_t kSettingsMonth = 8;

constexpr char kReminder[] =
    "                "
    "QORA Gliders Project\n"
    "Please, open 'Winds...' menu and just click 'OK'...";
static_assert(sizeof kReminder == 88 + 1);

int Draw(int n) { return frame::PluginRandom().Draw() % n; }

// The hour-of-day curve: 1 at noon, about 0.8 at midnight. Its constant is
// kept in single precision, the form the curve was tuned in.
double DayFactor(std::int32_t hour) {
  constexpr float kCurve = -0.0013888f;
  const double fromNoon = static_cast<double>(hour) - 12.0;
  return fromNoon * static_cast<double>(kCurve) * fromNoon + 1.0;
}

// A file that is missing or unreadable, or too large to hold, leaves the
// defaults.
void ReadSettings(WeatherCycle& c) {
  try {
    SettingsDocument document;
    document.Load(frame::ResolveHostPath(kSettingsPath));
    ReadWeatherSettings(document, c.settings, c.variationPeriod);
  } catch (const std::exception&) {
    c.settings = kDefaultWeatherSettings;
    c.variationPeriod = kDefaultVariationPeriod;
  }
}

void ShowReminder() {
  char text[512] = {};
  std::memcpy(text, kReminder, sizeof kReminder);
  frame::HostShowMessage(text);
}

void Variation(WeatherCycle& c) {
  frame::HostGetTimeOfDay(&c.timeOfDay);
  const double f = DayFactor(c.timeOfDay.hour);
  const WeatherSettings& s = c.settings;
  frame::WeatherRecord& w = c.weather;
  // Always from the settings, so the scaling never compounds.
  w.surfaceTemperature = frame::TruncateToInt32(s.surfaceTemperature * f);
  w.dewPoint = frame::TruncateToInt32(s.dewPoint * (f + 0.2));
  w.layerBase = frame::TruncateToInt32(s.layerAltitude * (f + 0.2));
  w.layerHeight = frame::TruncateToInt32(s.layerHeight * f + s.layerHeight);

  w.windDirection = StepWindDirection(w.windDirection, Draw(10) - 5);
  w.windSpeed = StepWindSpeed(w.windSpeed, Draw(6) - 3);
  w.gustSpeed = w.windSpeed + 1 + Draw(2);
  frame::HostSetWeather(&w);
}

}  // namespace

WeatherCycle& Cycle() {
  static WeatherCycle cycle;
  return cycle;
}

void SetUp(std::uint8_t& setUpFlag) {
  WeatherCycle& c = Cycle();
  c.weather = frame::WeatherRecord{};
  c.timeOfDay = frame::TimeOfDay{};
  c.settings = WeatherSettings{};

  frame::CalendarDate date{};
  frame::HostGetDate(&date);
  date.month = kSettingsMonth;
  frame::HostSetDate(date);

  ReadSettings(c);
  c.timeOfDay.hour = c.settings.hour;

  // Unscaled until the first variation.
  const WeatherSettings& s = c.settings;
  frame::WeatherRecord& w = c.weather;
  w.altimeter = s.altimeter;
  w.visibility = s.visibility;
  w.surfaceTemperature = s.surfaceTemperature;
  w.dewPoint = s.dewPoint;
  w.layerActive = s.layerActive;
  w.layerType = s.layerType;
  w.layerBase = s.layerAltitude;
  w.layerHeight = s.layerHeight;
  w.windFluctuates = static_cast<std::uint8_t>(s.windFluctuates & 0xff);

  w.windDirection = Draw(360);
  w.windSpeed = Draw(10) + 1;
  w.gustSpeed = w.windSpeed + 1 + Draw(2);

  ShowReminder();
  setUpFlag = 1;
  c.pendingApply = true;
}

void TimeSlice(std::uint8_t& setUpFlag) {
  WeatherCycle& c = Cycle();
  if (setUpFlag == 0) SetUp(setUpFlag);
  if (c.pendingApply) {
    frame::HostSetWeather(&c.weather);
    frame::HostSetTimeOfDay(c.timeOfDay);
    c.pendingApply = false;
  }
  c.elapsedSeconds = static_cast<float>(c.elapsedSeconds + frame::HostGetFrameTime());
  // Strictly greater; the excess is dropped, not carried over.
  if (c.elapsedSeconds > c.variationPeriod) {
    c.elapsedSeconds = 0.0f;
    Variation(c);
  }
}

}  // namespace nimbra
