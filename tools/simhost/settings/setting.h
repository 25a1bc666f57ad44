// `--set KEY=VALUE`: a setting read and checked against its key, then put
// into a scenario. The plug-ins' settings reach them through the flight's
// copy of the host folder (host_files.h).
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::settings {

// Says what is wrong with a setting, naming it as given: "--set KEY=VALUE: why".
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "KEY=VALUE" checked: a known key and a value in its range. The value comes
// back as it will be written (a number in its shortest exact form, names
// separated by one space). Throws SettingError.
scenario::Setting ParseSetting(std::string_view text);

// Sets each scenario key's field, in order, and lists every setting in the
// scenario's `settings` for the host folder's copy and the summary. The
// settings come from ParseSetting. Throws SettingError for a marker whose
// model file is neither in the host folder nor among the scenario's files.
void ApplySettings(std::span<const scenario::Setting> settings, scenario::Scenario& scenario);

}  // namespace simhost::settings
