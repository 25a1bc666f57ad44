// The launch plug-in's entries: a window type and a subsystem type, the
// handlers of the launch face, and the time slice of the tow controller.
#include "frame/entry.h"
#include "frame/services.h"
#include "towlane/launch_face.h"
#include "towlane/launch_objects.h"
#include "towlane/launch_site.h"
#include "towlane/tow_controller.h"

namespace towlane {
namespace {

// Handed to the subsystem instance; the launch system does not use it.
constexpr int kSubsystemMemoryBytes = 72;

void FRAME_CALL OnStartup() { DefineKeyCommands(); }

void FRAME_CALL OnReset() { ApplyGliderCount(0); }

void FRAME_CALL OnCreateInstance(frame::Tag kind, frame::Tag type, frame::InstanceRecord** out) {
  if (kind == frame::tag::wind && type == frame::tag::twln) frame::NewInstance(out, 0);
  if (kind == frame::tag::subs && type == frame::tag::mtwl) frame::NewInstance(out, kSubsystemMemoryBytes);
}

// The window's word is null, which the host accepts.
void FRAME_CALL OnDestroyInstance(frame::InstanceRecord* record) {
  if (record != nullptr) frame::HostFreeMemory(record->instanceMemory);
}

void FRAME_CALL OnInitialize() {}

void FRAME_CALL OnTimeSlice(frame::InstanceRecord*, float seconds) { TimeSlice(seconds); }

// Gives back what the library still holds while the host is listening: the
// host counts what is left after DLLKill, and library close comes later,
// outside every call.
void Kill() {
  RemoveGliders();
  FreePilots();
}

}  // namespace
}  // namespace towlane

const frame::PluginDefinition frame::kPlugin = {
    .displayName = "TOWLANE DLL",
    .versionAndDate = "1.00, 22/10/03 2000Z",
    .callbacks =
        {
            .onStartup = towlane::OnStartup,
            .onReset = towlane::OnReset,
            .onDestroyInstance = towlane::OnDestroyInstance,
            .onCreateInstance = towlane::OnCreateInstance,
            .onInitialize = towlane::OnInitialize,
            .onTimeSlice = towlane::OnTimeSlice,
            .onInterfaceEvent = towlane::DLLOnInterfaceEvent,
            .onKey = towlane::DLLOnKey,
            .onMenuSetup = towlane::DLLOnMenuSetup,
        },
    .registered = {{frame::tag::view, frame::tag::twln}, {frame::tag::subs, frame::tag::mtwl}},
    .registeredCount = 2,
    .seedRandomInInit = false,
    .kill = towlane::Kill,
};
