#include "towlane/launch_objects.h"

#include "frame/services.h"

namespace towlane {

// Class-wide data first, so that it is in place before the instances below
// are constructed.
constinit LaunchState LaunchBase::state{};
constinit GliderRecord* GliderTable::gliders = nullptr;
constinit int GliderTable::count = 0;

LaunchBase::LaunchBase() {
  state.userPosition = {};
  state.userOrientation = {};
  state.runwayReference = {};
  state.runwayOrientation = {};
}

LaunchBase::~LaunchBase() = default;

GliderTable::GliderTable() {
  // At load there is no table; a table only exists once the host is there.
  if (gliders != nullptr) frame::HostFreeMemory(gliders);
  gliders = nullptr;
  count = 0;
}

GliderTable::~GliderTable() = default;

// The pilot table is this instance's own and starts out absent.
LaunchController::LaunchController() = default;

// DLLKill has normally given the pilot table back already, while the host
// still listened.
LaunchController::~LaunchController() { FreePilots(); }

TowLink::TowLink() = default;

TowLink::~TowLink() = default;

namespace {
GliderTable gTable;
LaunchController gController;
TowLink gLink;
}  // namespace

LaunchState& State() { return LaunchBase::state; }
GliderTable& Gliders() { return gTable; }
LaunchController& Controller() { return gController; }
TowLink& Link() { return gLink; }

void FreePilots() {
  if (gController.pilots != nullptr) frame::HostFreeMemory(gController.pilots);
  gController.pilots = nullptr;
}

}  // namespace towlane
