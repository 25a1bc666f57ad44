#include <string>
#include <vector>

#include "frame/records.h"
#include "host/files/streams.h"
#include "tests/fuzz/entries.h"
#include "tools/simhost/settings/keys.h"
#include "tools/simhost/settings/setting.h"
#include "tools/simhost/settings/thermal_file.h"
#include "tools/simhost/settings/weather_file.h"

namespace fuzz_entry {
namespace {

// Every plug-in key at its shipped value.
std::vector<simhost::scenario::Setting> FileSettings() {
  std::vector<simhost::scenario::Setting> settings;
  for (const simhost::settings::Key& key : simhost::settings::Keys()) {
    if (key.intoScenario != nullptr) continue;
    settings.push_back(simhost::settings::ParseSetting(std::string(key.name) + "=" + std::string(key.shipped)));
  }
  return settings;
}

}  // namespace

std::string SettingFiles(std::string_view input) {
  static const std::vector<simhost::scenario::Setting> settings = FileSettings();
  // Whatever the file held, thermara reads every item set as it was set.
  const std::string thermal = simhost::settings::WithThermalSettings(input, settings);
  host::files::StreamTable streams;
  frame::StreamRecord stream{"Thermara.txt", "rt"};
  streams.OpenText(&stream, thermal);
  double lift = 0.0, reference = 0.0;
  std::int32_t ceiling = 0, count = 0;
  float radius = 0.0f;
  char first[63] = {}, second[63] = {};
  const bool read = streams.ReadDouble(&stream, &lift) && streams.ReadDouble(&stream, &reference) &&
                    streams.ReadInt(&stream, &ceiling) && streams.ReadFloat(&stream, &radius) &&
                    streams.ReadInt(&stream, &count) && streams.ReadText(&stream, first, sizeof first) &&
                    streams.ReadText(&stream, second, sizeof second);
  streams.Close(&stream);
  if (!read || lift != 0.15 || reference != 75.0 || ceiling != 5330 || radius != 0.5f || count != 2 ||
      std::string_view(first) != "thermal_cloud" || std::string_view(second) != "thermal_ring") {
    return "thermara does not read the settings written into its file:\n" + thermal;
  }
  // nimbra's reader stops at what it cannot read, so a value written after
  // that is not always found; the writer must still stay whole and quick.
  std::string weather(input);
  for (const simhost::scenario::Setting& setting : settings) {
    const simhost::settings::Key& key = *simhost::settings::FindKey(setting.key);
    if (!key.weatherPath.empty())
      weather = simhost::settings::WithWeatherSetting(weather, key.weatherPath, setting.value);
  }
  return {};
}

}  // namespace fuzz_entry
