#include "tools/simhost/sweep/setting_check.h"

#include "tools/simhost/sweep/sweep_plan.h"

namespace simhost::sweep {

// TODO(sweep): check against the settings' key table once `run --set` has it.
void CheckSetting(const std::string&, const std::string&) {}

}  // namespace simhost::sweep
