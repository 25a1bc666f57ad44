// The plug-in callback table: host-owned, filled by DLLInit at fixed slots.
//
// Slot s lies at byte 4s on the host's 32-bit platform and at byte 8s where
// pointers are 8 bytes wide; the table is an array of pointers either way.
#pragma once

#include <cstdint>

#include "frame/abi.h"
#include "frame/records.h"

namespace frame {

// Slot numbers: the 32-bit byte offset divided by 4.
enum class CallbackSlot : int {
  OnStartup = 0x00 / 4,
  OnReset = 0x04 / 4,
  OnDestroyInstance = 0x08 / 4,
  OnCreateInstance = 0x10 / 4,
  OnInitialize = 0x14 / 4,
  OnFrame = 0x18 / 4,
  OnReadParameter = 0x20 / 4,
  OnInstanceStart = 0x3c / 4,
  OnTimeSlice = 0x40 / 4,
  OnInterfaceEvent = 0xb8 / 4,
  OnAreaEvent = 0xc0 / 4,
  OnKey = 0xc8 / 4,
  OnMenuSetup = 0xcc / 4,
};

// Slots a host must provide; the largest used is 0xcc / 4 = 51.
inline constexpr int kCallbackTableSlots = 64;

inline constexpr CallbackSlot kCallbackSlots[] = {
    CallbackSlot::OnStartup,        CallbackSlot::OnReset,         CallbackSlot::OnDestroyInstance,
    CallbackSlot::OnCreateInstance, CallbackSlot::OnInitialize,    CallbackSlot::OnFrame,
    CallbackSlot::OnReadParameter,  CallbackSlot::OnInstanceStart, CallbackSlot::OnTimeSlice,
    CallbackSlot::OnInterfaceEvent, CallbackSlot::OnAreaEvent,     CallbackSlot::OnKey,
    CallbackSlot::OnMenuSetup,
};

// [host thread, after DLLInit] Each callback returns quickly and keeps no
// pointer the host handed it beyond the call, except instance records.
using OnStartupFn = void(FRAME_CALL*)();
using OnResetFn = void(FRAME_CALL*)();
using OnDestroyInstanceFn = void(FRAME_CALL*)(InstanceRecord* record);
// Writes *out only for a (kind, type) pair the plug-in answers.
using OnCreateInstanceFn = void(FRAME_CALL*)(Tag kind, Tag type, InstanceRecord** out);
using OnInitializeFn = void(FRAME_CALL*)();
using OnFrameFn = void(FRAME_CALL*)();
// Returns 1 when the parameter was taken from the host's stream.
using OnReadParameterFn = int(FRAME_CALL*)(InstanceRecord* record, StreamRecord* stream, Tag parameter);
using OnInstanceStartFn = void(FRAME_CALL*)(InstanceRecord* record);
using OnTimeSliceFn = void(FRAME_CALL*)(InstanceRecord* record, float seconds);
using OnInterfaceEventFn = void(FRAME_CALL*)(int unused, Tag window, Tag control, Tag event, Tag item);
// Only the two horizontal coordinates of each corner are read.
using OnAreaEventFn = int(FRAME_CALL*)(const Position* a, const Position* b, int areaCode);
// Returns 1 when the key is the binding of one of the plug-in's commands.
using OnKeyFn = int(FRAME_CALL*)(int key, int modifiers);
using OnMenuSetupFn = void(FRAME_CALL*)();

// What a plug-in fills; a null entry leaves the host's slot untouched.
struct Callbacks {
  OnStartupFn onStartup = nullptr;
  OnResetFn onReset = nullptr;
  OnDestroyInstanceFn onDestroyInstance = nullptr;
  OnCreateInstanceFn onCreateInstance = nullptr;
  OnInitializeFn onInitialize = nullptr;
  OnFrameFn onFrame = nullptr;
  OnReadParameterFn onReadParameter = nullptr;
  OnInstanceStartFn onInstanceStart = nullptr;
  OnTimeSliceFn onTimeSlice = nullptr;
  OnInterfaceEventFn onInterfaceEvent = nullptr;
  OnAreaEventFn onAreaEvent = nullptr;
  OnKeyFn onKey = nullptr;
  OnMenuSetupFn onMenuSetup = nullptr;
};

// A (kind, type) pair a plug-in registers with the host.
struct TypePair {
  Tag kind;
  Tag type;
};

// The five exports, as the host looks them up by name.
using GetSdkVersionFn = int(FRAME_CALL*)();
using InitPrivateFn = int(FRAME_CALL*)(const void* serviceTable, int referenceNumber);
using GetReferenceNumberFn = int(FRAME_CALL*)();
using InitFn = int(FRAME_CALL*)(void* callbackTable, void* infoRecord, int registrationHandle);
using KillFn = void(FRAME_CALL*)();

inline constexpr int kSdkVersion = 200;

}  // namespace frame
