/*
 * Lets chosen operations fail at an exact call. Arm sets a site's trigger, and Fail, asked once
 * per operation, counts the call and answers whether it should fail. The remaining functions give
 * names to sites, kinds and modes.
 */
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
    case FaultSite::kReadStream:
      return "ReadStream";
    case FaultSite::kReadObjectFile:
      return "ReadObjectFile";
    case FaultSite::kReadModelFile:
      return "ReadModelFile";
    case FaultSite::kReadWindowFile:
      return "ReadWindowFile";
    case FaultSite::kReadFile:
      return "ReadFile";
    case FaultSite::kWriteText:
      return "WriteText";
    case FaultSite::kCloseFile:
      return "CloseFile";
    case FaultSite::kRemoveFile:
      return "RemoveFile";
  }
  // Reached only by a value outside the listed sites.
  return "?";
}

const char* FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kIoError:
      return "EIO";
    case FaultKind::kIsFolder:
      return "EISDIR";
    case FaultKind::kShortRead:
      return "short read";
  }
  return "?";
}

bool IsReadSite(FaultSite site) {
  return site == FaultSite::kReadStream || site == FaultSite::kReadObjectFile || site == FaultSite::kReadModelFile ||
         site == FaultSite::kReadWindowFile || site == FaultSite::kReadFile;
}

const char* FaultModeName(FaultMode mode) { return mode == FaultMode::kOnce ? "once" : "from then on"; }

void FaultPlan::Arm(FaultSite site, long call, FaultMode mode, FaultKind kind) {
  Site& s = Of(site);
  // Zero or a negative call leaves the site disarmed. The call count is kept, so the number is not
  // relative to arming.
  s.armedCall = call > 0 ? call : 0;
  s.mode = mode;
  s.kind = kind;
}

void FaultPlan::Disarm(FaultSite site) { Of(site).armedCall = 0; }

// Resets the counts too, unlike Disarm.
void FaultPlan::Clear() { sites_ = {}; }

bool FaultPlan::Fail(FaultSite site) {
  Site& s = Of(site);
  ++s.calls;
  // Armed at call 3, kOnce fails call 3 alone, while kFromThenOn fails 3, 4 and later ones.
  // Counting comes first, so the first call is number 1.
  const bool fails =
      s.armedCall != 0 && (s.calls == s.armedCall || (s.mode == FaultMode::kFromThenOn && s.calls > s.armedCall));
  if (fails) ++s.failures;
  return fails;
}

}  // namespace host
