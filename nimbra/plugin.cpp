// The weather plug-in's entries: one subsystem type whose instance memory is
// the one-byte flag that its set-up has run.
#include <cstdint>

#include "frame/entry.h"
#include "frame/platform.h"
#include "nimbra/weather_cycle.h"

namespace nimbra {
namespace {

constexpr int kSetUpFlagBytes = 1;

// Null when the host gave no record or no memory: such an instance has
// nowhere to remember its set-up, so it is left alone.
std::uint8_t* SetUpFlag(frame::InstanceRecord* record) {
  return record == nullptr ? nullptr : static_cast<std::uint8_t*>(record->instanceMemory);
}

void FRAME_CALL OnCreateInstance(frame::Tag kind, frame::Tag type, frame::InstanceRecord** out) {
  if (kind == frame::tag::subs && type == frame::tag::nmbr) frame::NewInstance(out, kSetUpFlagBytes);
  // Whatever was asked for, each request starts a fresh wind sequence.
  frame::PluginRandom().Seed(frame::CalendarSeconds());
}

void FRAME_CALL OnDestroyInstance(frame::InstanceRecord* record) { frame::FreeInstanceMemory(record); }

void FRAME_CALL OnInstanceStart(frame::InstanceRecord* record) {
  std::uint8_t* flag = SetUpFlag(record);
  if (flag != nullptr && *flag == 0) SetUp(*flag);
}

// The frame time comes from the host's service, not the argument.
void FRAME_CALL OnTimeSlice(frame::InstanceRecord* record, float) {
  if (std::uint8_t* flag = SetUpFlag(record)) TimeSlice(*flag);
}

}  // namespace
}  // namespace nimbra

const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Nimbra v1.0 DLL",
    .versionAndDate = "01/10/03 100",
    .callbacks =
        {
            .onDestroyInstance = nimbra::OnDestroyInstance,
            .onCreateInstance = nimbra::OnCreateInstance,
            .onInstanceStart = nimbra::OnInstanceStart,
            .onTimeSlice = nimbra::OnTimeSlice,
        },
    .registered = {{frame::tag::subs, frame::tag::nmbr}},
    .registeredCount = 1,
    .seedRandomInInit = false,
    .kill = nullptr,
};
