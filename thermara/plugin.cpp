// The thermal plug-in's entries: one subsystem type whose instance reads the
// settings and creates the markers once, lifts the user's aircraft every
// time slice, and takes thermal sites from the host's area events.
#include "frame/entry.h"
#include "frame/services.h"
#include "thermara/field.h"
#include "thermara/markers.h"
#include "thermara/settings.h"

namespace thermara {
namespace {

constexpr int kInstanceMemoryBytes = 72;

void FRAME_CALL OnCreateInstance(frame::Tag kind, frame::Tag type, frame::InstanceRecord** out) {
  if (kind == frame::tag::subs && type == frame::tag::thra) frame::NewInstance(out, kInstanceMemoryBytes);
}

// The set-up counts as done even when the file could not be read; only the
// end of the instance lets it run again.
void FRAME_CALL OnInstanceStart(frame::InstanceRecord*) {
  ThermalSettings& s = Settings();
  if (s.started) return;
  ReadThermalSettings();
  CreateMarkers();
  s.started = true;
}

// The thermal table and the numeric settings outlive the instance.
void FRAME_CALL OnDestroyInstance(frame::InstanceRecord* record) {
  ReleaseNamesAndMarkers();
  Settings().started = false;
  ReleaseMarkerTable();
  DisableThermalMessages();
  frame::FreeInstanceMemory(record);
}

void FRAME_CALL OnTimeSlice(frame::InstanceRecord*, float seconds) { RunTimeSlice(seconds); }

int FRAME_CALL OnAreaEvent(const frame::Position* a, const frame::Position* b, int code) {
  return TakeAreaEvent(a, b, code);
}

}  // namespace
}  // namespace thermara

const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Thermara v1.0 DLL",
    .versionAndDate = "01/10/03 100",
    .callbacks =
        {
            .onDestroyInstance = thermara::OnDestroyInstance,
            .onCreateInstance = thermara::OnCreateInstance,
            .onInstanceStart = thermara::OnInstanceStart,
            .onTimeSlice = thermara::OnTimeSlice,
            .onAreaEvent = thermara::OnAreaEvent,
        },
    .registered = {{frame::tag::subs, frame::tag::thra}},
    .registeredCount = 1,
    .seedRandomInInit = true,
    .kill = thermara::ReleaseMarkerTable,
};
