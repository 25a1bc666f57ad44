/*
 * Joins key and value into the text ParseSetting takes, drops the result and passes its message on
 * as a SweepError.
 */
#include "tools/simhost/sweep/setting_check.h"

#include "tools/simhost/settings/setting.h"
#include "tools/simhost/sweep/sweep_plan.h"

namespace simhost::sweep {

void CheckSetting(const std::string& key, const std::string& value) {
  try {
    settings::ParseSetting(key + "=" + value);
  } catch (const settings::SettingError& e) {
    throw SweepError(e.what());
  }
}

}  // namespace simhost::sweep
