// The host's clock as the console shows it: "13:02:30".
#pragma once

#include <array>

namespace simhost::report {

// The time of day `secondsOfDay` to the nearest second, as HH:MM:SS, a day
// later than 23:59:59.5 wrapping to 00:00:00. The clock the plug-ins read
// drops the fraction; shown that way it would lag: the weather plug-in sets
// the hour in the first frame, after the host has advanced its clock by that
// frame, so it runs a frame behind the flight's time, 13:02:29.98 at 150 s.
std::array<char, 9> ClockText(double secondsOfDay);

}  // namespace simhost::report
