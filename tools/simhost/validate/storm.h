// The event storm: bursts of events between stretches of frames, drawn from
// the seed's stream or from given bytes, against one library or all of them
// in one host; and the same storm in a host folder with one add-on file
// damaged at a time.
#pragma once

#include <string>

#include "tools/simhost/validate/plugin_tests.h"

namespace simhost::validate {

void EventStorm(const TestSetup& setup, Findings& findings);
void DamagedFolder(const TestSetup& setup, Findings& findings);

// The storm input that makes the events of one default flight with the four
// plug-ins together: the menu, the window's buttons, attach, the tow on
// station, release, the glide and the climbs.
std::string DefaultFlightRoad();

}  // namespace simhost::validate
