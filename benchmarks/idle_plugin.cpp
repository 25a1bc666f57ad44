// The floor the plug-ins' frame costs are set against: a plug-in whose time
// slice and frame call do nothing, called through the same table.
#include "frame/entry.h"
#include "frame/services.h"

namespace {

constexpr frame::Tag kIdle = frame::MakeTag("idle");

void FRAME_CALL OnCreateInstance(frame::Tag kind, frame::Tag type, frame::InstanceRecord** out) {
  if (kind == frame::tag::subs && type == kIdle) frame::NewInstance(out, 0);
}
void FRAME_CALL OnTimeSlice(frame::InstanceRecord*, float) {}
void FRAME_CALL OnFrame() {}

}  // namespace

const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Idle DLL",
    .versionAndDate = "benchmark",
    .callbacks =
        {
            .onCreateInstance = OnCreateInstance,
            .onFrame = OnFrame,
            .onTimeSlice = OnTimeSlice,
        },
    .registered = {{frame::tag::subs, kIdle}},
    .registeredCount = 1,
    .seedRandomInInit = false,
    .kill = nullptr,
};
