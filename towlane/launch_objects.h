// The small class family around the launch state. The base carries the one
// LaunchState, GliderTable the glider table; the controller adds the pilot
// table and the selection, the tow link whether the tow holds.
#pragma once

#include <cstdint>

#include "towlane/launch_state.h"

namespace towlane {

class LaunchBase {
 public:
  LaunchBase();
  virtual ~LaunchBase();
  static LaunchState state;
};

class GliderTableBase : public LaunchBase {};

class GliderTable : public GliderTableBase {
 public:
  GliderTable();
  ~GliderTable() override;
  static GliderRecord* gliders;
  static int count;
};

class LaunchController : public GliderTable {
 public:
  LaunchController();
  ~LaunchController() override;
  PilotRecord* pilots = nullptr;
  std::uint8_t idle = 1;  // nothing selected, or the selected glider is released
  std::int32_t selectedIndex = -1;
};

class TowLink : public GliderTable {
 public:
  TowLink();
  ~TowLink() override;
  std::uint8_t holds = 1;  // the tow still holds after this frame
};

// The three instances the library holds from load to unload.
LaunchState& State();
GliderTable& Gliders();
LaunchController& Controller();
TowLink& Link();

// Gives the pilot table back to the host.
void FreePilots();

}  // namespace towlane
