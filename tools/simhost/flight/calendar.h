// The calendar time the plug-ins read to seed their random generators. The
// host defines the platform's `time` itself and exports it, so the libraries
// it loads bind to this one: by default it is the real calendar; fixed, it
// starts at a given second and runs with the simulated clock, so a flight can
// be replayed exactly.
#pragma once

#include <cstdint>

namespace simhost::flight {

void FixCalendar(std::int64_t startSeconds);
void RealCalendar();
// Called every frame with the simulated seconds since the start.
void SetCalendarElapsed(double simSeconds);

}  // namespace simhost::flight
