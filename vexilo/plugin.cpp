// The needle plug-in's entries: one subsystem type whose instances carry the
// `user` parameter, the title of the aircraft whose gauge the needle drives.
#include <cstring>

#include "frame/entry.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "vexilo/needle.h"

namespace vexilo {
namespace {

// 64 bytes of text from the host's stream, with room to spare.
constexpr int kInstanceMemoryBytes = 129;

void FRAME_CALL OnCreateInstance(frame::Tag kind, frame::Tag type, frame::InstanceRecord** out) {
  if (kind == frame::tag::subs && type == frame::tag::vxlo) frame::NewInstance(out, kInstanceMemoryBytes);
}

void FRAME_CALL OnDestroyInstance(frame::InstanceRecord* record) { frame::FreeInstanceMemory(record); }

void FRAME_CALL OnInitialize() { frame::ClearMessage(Needle().message); }

// [host thread] Reads one text item from the host's stream; 1 for `user`.
int FRAME_CALL OnReadParameter(frame::InstanceRecord* record, frame::StreamRecord* stream, frame::Tag parameter) {
  if (parameter != frame::tag::user) return 0;
  char spare[kInstanceMemoryBytes] = {};
  char* text =
      (record != nullptr && record->instanceMemory != nullptr) ? static_cast<char*>(record->instanceMemory) : spare;
  frame::HostReadStreamString(text, 64, stream);
  text[63] = '\0';  // the host writes at most 63 characters; a host that does not still ends here
  SetAircraftName(text);
  return 1;
}

void FRAME_CALL OnTimeSlice(frame::InstanceRecord*, float) { Sample(); }

void FRAME_CALL OnFrame() { Step(); }

}  // namespace
}  // namespace vexilo

const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Vexilo v1.0 DLL",
    .versionAndDate = "04/11/03 100",
    .callbacks =
        {
            .onDestroyInstance = vexilo::OnDestroyInstance,
            .onCreateInstance = vexilo::OnCreateInstance,
            .onInitialize = vexilo::OnInitialize,
            .onFrame = vexilo::OnFrame,
            .onReadParameter = vexilo::OnReadParameter,
            .onTimeSlice = vexilo::OnTimeSlice,
        },
    .registered = {{frame::tag::subs, frame::tag::vxlo}},
    .registeredCount = 1,
    .seedRandomInInit = false,
    .kill = nullptr,
};
