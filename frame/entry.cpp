// The five exports every plug-in library carries, and nothing else exported.
#include "frame/entry.h"

#include <cstring>

#include "frame/abi.h"
#include "frame/platform.h"
#include "frame/services.h"

namespace frame {
namespace {

using CallbackEntry = void (*)();

void CopyText(char (&field)[128], const char* text) {
  std::strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = '\0';
}

template <class Fn>
void Store(CallbackEntry* table, CallbackSlot slot, Fn callback) {
  if (callback != nullptr) table[static_cast<int>(slot)] = reinterpret_cast<CallbackEntry>(callback);
}

void StoreCallbacks(CallbackEntry* table, const Callbacks& c) {
  Store(table, CallbackSlot::OnStartup, c.onStartup);
  Store(table, CallbackSlot::OnReset, c.onReset);
  Store(table, CallbackSlot::OnDestroyInstance, c.onDestroyInstance);
  Store(table, CallbackSlot::OnCreateInstance, c.onCreateInstance);
  Store(table, CallbackSlot::OnInitialize, c.onInitialize);
  Store(table, CallbackSlot::OnFrame, c.onFrame);
  Store(table, CallbackSlot::OnReadParameter, c.onReadParameter);
  Store(table, CallbackSlot::OnInstanceStart, c.onInstanceStart);
  Store(table, CallbackSlot::OnTimeSlice, c.onTimeSlice);
  Store(table, CallbackSlot::OnInterfaceEvent, c.onInterfaceEvent);
  Store(table, CallbackSlot::OnAreaEvent, c.onAreaEvent);
  Store(table, CallbackSlot::OnKey, c.onKey);
  Store(table, CallbackSlot::OnMenuSetup, c.onMenuSetup);
}

}  // namespace

InstanceRecord* NewInstance(InstanceRecord** out, int memorySize) {
  InstanceRecord* record = HostNewInstanceRecord();
  *out = record;
  // A host that has no record to give gets no instance.
  if (record != nullptr) record->instanceMemory = memorySize > 0 ? HostAllocateMemory(memorySize) : nullptr;
  return record;
}

void FreeInstanceMemory(InstanceRecord* record) {
  if (record != nullptr && record->instanceMemory != nullptr) HostFreeMemory(record->instanceMemory);
}

}  // namespace frame

using namespace frame;

// [any time] Depends on nothing.
FRAME_EXPORT int FRAME_CALL DLLGetSDKVersion() { return kSdkVersion; }

// [before DLLInit] Copies the host's table; the host may free its own after.
FRAME_EXPORT int FRAME_CALL DLLInitPrivate(const void* serviceTable, int referenceNumber) {
  CopyServiceTable(serviceTable, referenceNumber);
  return referenceNumber;
}

// [any time] 0 until DLLInitPrivate.
FRAME_EXPORT int FRAME_CALL DLLGetReferenceNumber() { return ReferenceNumber(); }

// [once, after DLLInitPrivate] Writes the info record and this plug-in's
// callback slots only, then registers its types. Cannot fail.
FRAME_EXPORT int FRAME_CALL DLLInit(void* callbackTable, void* infoRecord, int registrationHandle) {
  auto* info = static_cast<InfoRecord*>(infoRecord);
  CopyText(info->displayName, kPlugin.displayName);
  CopyText(info->maker, "Gliding add-on");
  CopyText(info->author, "The gliding add-on developers");
  CopyText(info->versionAndDate, kPlugin.versionAndDate);
  CopyText(info->contact, "See the add-on's README");
  info->hundred = 100;

  StoreCallbacks(static_cast<CallbackEntry*>(callbackTable), kPlugin.callbacks);

  if (kPlugin.seedRandomInInit) PluginRandom().Seed(CalendarSeconds());

  for (int i = 0; i < kPlugin.registeredCount; ++i) {
    HostRegisterType(registrationHandle, kPlugin.registered[i].kind, kPlugin.registered[i].type);
  }
  return 1;
}

// [last] Ends the library.
FRAME_EXPORT void FRAME_CALL DLLKill() {
  if (kPlugin.kill != nullptr) kPlugin.kill();
}
