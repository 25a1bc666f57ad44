#include "tools/simhost/record/flight_record.h"

namespace simhost::record {

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kOnGround:
      return "on the ground";
    case Phase::kTakeOffRoll:
      return "take-off roll";
    case Phase::kOnTow:
      return "on tow";
    case Phase::kGliding:
      return "gliding";
    case Phase::kClimbing:
      return "climbing";
    case Phase::kLanded:
      return "landed";
  }
  // A value cast from outside the enumeration.
  return "unknown";
}

}  // namespace simhost::record
