// Thermara.txt with settings written into it: its items, one a line, the
// ones set replaced and the others kept as the file had them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::settings {

// The shipped file's items, for a host folder without one.
inline constexpr std::string_view kShippedThermalText = "0.15\n75\n5330\n0.5\n2\nthermal_cloud\nthermal_ring\n";

// `text` with each thermara setting of `settings` written in, in order; the
// other settings are not this file's. Items before the one set that the
// file lacks are the shipped file's, so the one set lands where thermara
// reads it.
std::string WithThermalSettings(std::string_view text, std::span<const scenario::Setting> settings);

}  // namespace simhost::settings
