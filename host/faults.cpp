#include "host/faults.h"

namespace host {

const char* FaultSiteName(FaultSite site) {
  switch (site) {
    case FaultSite::kOpenStream:
      return "OpenStream";
    case FaultSite::kCreateWorldObject:
      return "CreateWorldObject";
    case FaultSite::kNearestAirport:
      return "NearestAirport";
    case FaultSite::kOpenWindow:
      return "OpenWindow";
    case FaultSite::kAllocateMemory:
      return "AllocateMemory";
    case FaultSite::kWriteFile:
      return "WriteFile";
  }
  return "?";
}

const char* FaultModeName(FaultMode mode) { return mode == FaultMode::kOnce ? "once" : "from then on"; }

void FaultPlan::Arm(FaultSite site, long call, FaultMode mode) {
  Site& s = Of(site);
  s.armedCall = call > 0 ? call : 0;
  s.mode = mode;
}

void FaultPlan::Disarm(FaultSite site) { Of(site).armedCall = 0; }

void FaultPlan::Clear() { sites_ = {}; }

bool FaultPlan::Fail(FaultSite site) {
  Site& s = Of(site);
  ++s.calls;
  const bool fails =
      s.armedCall != 0 && (s.calls == s.armedCall || (s.mode == FaultMode::kFromThenOn && s.calls > s.armedCall));
  if (fails) ++s.failures;
  return fails;
}

}  // namespace host
