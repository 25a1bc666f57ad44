/*
 * Keeps the plug-in's own copy of the host's function table and turns each host service into an
 * ordinary typed call. CopyServiceTable has to run first: it fills the table the forwarders call
 * through, and the reference number. A forwarder looks up its slot, casts the entry to that
 * service's signature and calls it, passing the arguments on. Scalar and pointer results come back
 * as the host gave them, while services that return a structure by value go through a local.
 * Checking results and pointers is left to the caller.
 */
#include "frame/services.h"

#include <cstring>

namespace frame {
namespace {

// This library's state: hidden, so each plug-in has its own.
ServiceEntry gServices[kServiceCount];
int gReferenceNumber = 0;

// Signature must be the function pointer type the host used for that slot: the cast cannot check
// it, and a mismatch would garble arguments or result. Before CopyServiceTable has run the entries
// are zero, since the array has static storage, and must not be called.
template <class Signature>
Signature Entry(int slotNumber) {
  return reinterpret_cast<Signature>(gServices[slotNumber]);
}

// One name picks both slot number and signature, so a call site cannot pair them wrongly:
// SERVICE(HostFreeMemory) becomes Entry<signature::HostFreeMemory>(slot::HostFreeMemory). A new
// service needs the same name in both namespaces.
#define SERVICE(name) Entry<signature::name>(slot::name)

}  // namespace

// The byte count comes from the destination, so table must hold at least kServiceCount entries, in
// the order the slot numbers expect. A second call replaces both the entries and the number.
void CopyServiceTable(const void* table, int referenceNumber) {
  std::memcpy(gServices, table, sizeof gServices);
  gReferenceNumber = referenceNumber;
}

int ReferenceNumber() { return gReferenceNumber; }

// Sends whatever number is stored, which is 0 until CopyServiceTable has set it.
InstanceRecord* HostNewInstanceRecord() { return SERVICE(HostNewInstanceRecord)(gReferenceNumber); }
int HostRegisterType(int registrationHandle, Tag kind, Tag type) {
  return SERVICE(HostRegisterType)(registrationHandle, kind, type);
}
void* HostAllocateMemory(int size) { return SERVICE(HostAllocateMemory)(size); }
int HostFreeMemory(void* memory) { return SERVICE(HostFreeMemory)(memory); }

int HostSendMessage(const MessageRecord* message) { return SERVICE(HostSendMessage)(message); }

int HostOpenStream(StreamRecord* stream) { return SERVICE(HostOpenStream)(stream); }
int HostCloseStream(StreamRecord* stream) { return SERVICE(HostCloseStream)(stream); }
// The four readers take the destination first and the stream last. The host's int comes back
// untouched, and nothing here acts on it.
int HostReadStreamInt(std::int32_t* out, StreamRecord* stream) { return SERVICE(HostReadStreamInt)(out, stream); }
int HostReadStreamFloat(float* out, StreamRecord* stream) { return SERVICE(HostReadStreamFloat)(out, stream); }
int HostReadStreamDouble(double* out, StreamRecord* stream) { return SERVICE(HostReadStreamDouble)(out, stream); }
int HostReadStreamString(char* out, int size, StreamRecord* stream) {
  return SERVICE(HostReadStreamString)(out, size, stream);
}

ObjectRecord* HostCreateWorldObject(const char* fileName) {
  return SERVICE(HostCreateWorldObject)(fileName, gReferenceNumber);
}
int HostDestroyWorldObject(ObjectRecord* record) { return SERVICE(HostDestroyWorldObject)(record); }
int HostActivateObject(const ObjectHandle* object) { return SERVICE(HostActivateObject)(object); }
int HostSetObjectName(const ObjectHandle* object, const char* name) { return SERVICE(HostSetObjectName)(object, name); }
int HostSetObjectLabels(const ObjectHandle* object, const char* a, const char* b) {
  return SERVICE(HostSetObjectLabels)(object, a, b);
}
int HostSetObjectOption(const ObjectHandle* object, int value) { return SERVICE(HostSetObjectOption)(object, value); }
int HostGetUserObject(ObjectHandle* out) { return SERVICE(HostGetUserObject)(out); }
int HostGetObjectPosition(const ObjectHandle* object, Position* out) {
  return SERVICE(HostGetObjectPosition)(object, out);
}
int HostSetObjectPosition(const ObjectHandle* object, const Position* position) {
  return SERVICE(HostSetObjectPosition)(object, position);
}
int HostGetObjectOrientation(const ObjectHandle* object, Orientation* out) {
  return SERVICE(HostGetObjectOrientation)(object, out);
}
int HostSetObjectOrientation(const ObjectHandle* object, const Orientation* orientation) {
  return SERVICE(HostSetObjectOrientation)(object, orientation);
}
int HostSetObjectSpeed(const ObjectHandle* object, const float* speed) {
  return SERVICE(HostSetObjectSpeed)(object, speed);
}
int HostGetObjectTitle(const ObjectHandle* object, char* out, int size) {
  return SERVICE(HostGetObjectTitle)(object, out, size);
}
int HostGetObjectHeightAboveGround(const ObjectHandle* object, float* out) {
  return SERVICE(HostGetObjectHeightAboveGround)(object, out);
}
int HostGetObjectSize(const ObjectHandle* object, float* out) { return SERVICE(HostGetObjectSize)(object, out); }
int HostGetObjectState(const ObjectHandle* object, std::int32_t* out) {
  return SERVICE(HostGetObjectState)(object, out);
}
int HostGetDistanceToNamedObject(const char* name, const Position* where, float* out) {
  return SERVICE(HostGetDistanceToNamedObject)(name, where, out);
}
// The inputs a and c have the same type, so swapping them still compiles; the output sits between
// them.
int HostComputeOrientation(const Triple* a, Orientation* out, const Triple* c) {
  return SERVICE(HostComputeOrientation)(a, out, c);
}

double HostGetGroundElevation(const Position* where) { return SERVICE(HostGetGroundElevation)(where); }
// The parameter is float although the result is double: a double argument is rounded to float
// before the host sees it.
double HostConvertHeading(float radians) { return SERVICE(HostConvertHeading)(radians); }
double HostNormalizeAngle(float radians) { return SERVICE(HostNormalizeAngle)(radians); }
double HostGetDistance(const Position* a, const Position* b) { return SERVICE(HostGetDistance)(a, b); }
int HostIsWithinDistance(const Position* a, const Position* b, float distance) {
  return SERVICE(HostIsWithinDistance)(a, b, distance);
}

// The structure results arrive in an area of our own; only their exact size
// reaches the caller's destination.
void HostOffsetPosition(const Position* from, const PolarOffset* offset, Position* out) {
  // The service has returned before out is written, so from and out may be the same object.
  const Position result = SERVICE(HostOffsetPosition)(from, offset);
  // The literal is a byte count that has to change together with Position; one larger than the
  // structure would read past result.
  std::memcpy(out, &result, 24);
}
void HostGetPolarOffset(const Position* from, const Position* to, PolarOffset* out) {
  const PolarOffset result = SERVICE(HostGetPolarOffset)(from, to);
  std::memcpy(out, &result, 24);
}
int HostGetPositionValue(const Position* where, float* out) { return SERVICE(HostGetPositionValue)(where, out); }
// Despite its name, unused is handed on to the host, so it has to be a pointer the service can
// take.
int HostGetNearestAirport(const Position* near, AirportRecord* out, std::int32_t* unused) {
  return SERVICE(HostGetNearestAirport)(near, out, unused);
}

int HostGetWeather(WeatherRecord* out) { return SERVICE(HostGetWeather)(out); }
int HostSetWeather(const WeatherRecord* weather) { return SERVICE(HostSetWeather)(weather); }
void HostGetDate(CalendarDate* out) {
  const CalendarDate result = SERVICE(HostGetDate)();
  std::memcpy(out, &result, 12);
}
// Passed by value, like the time in HostSetTimeOfDay, so the caller's own date cannot be changed
// by the call.
int HostSetDate(CalendarDate date) { return SERVICE(HostSetDate)(date); }
void HostGetTimeOfDay(TimeOfDay* out) {
  const TimeOfDay result = SERVICE(HostGetTimeOfDay)();
  std::memcpy(out, &result, 16);
}
int HostSetTimeOfDay(TimeOfDay time) { return SERVICE(HostSetTimeOfDay)(time); }
double HostGetFrameTime() { return SERVICE(HostGetFrameTime)(); }

int HostShowStatusText(const char* text, int seconds) { return SERVICE(HostShowStatusText)(text, seconds); }
int HostShowMessage(const char* text) { return SERVICE(HostShowMessage)(text); }
int HostGetKeyBinding(Tag command, std::int32_t* key, std::int32_t* modifiers) {
  return SERVICE(HostGetKeyBinding)(command, key, modifiers);
}
int HostAddKeyCommand(Tag command, const char* label, int key, int modifiers) {
  return SERVICE(HostAddKeyCommand)(command, label, key, modifiers);
}
int HostReportKeyCommand(Tag command) { return SERVICE(HostReportKeyCommand)(command); }
int HostOpenWindow(Tag window, const char* file, InstanceRecord* record) {
  return SERVICE(HostOpenWindow)(window, file, record);
}
int HostCloseWindow(Tag window) { return SERVICE(HostCloseWindow)(window); }
int HostIsWindowOpen(Tag window) { return SERVICE(HostIsWindowOpen)(window); }
// The argument zero is forwarded as given here and in the two menu item calls; nothing forces it
// to 0.
int HostAddMenu(int zero, Tag bar, Tag menu, const char* title) { return SERVICE(HostAddMenu)(zero, bar, menu, title); }
int HostAddMenuItem(int zero, Tag bar, Tag menu, Tag item, const char* text) {
  return SERVICE(HostAddMenuItem)(zero, bar, menu, item, text);
}
int HostCheckMenuItem(int zero, Tag bar, Tag menu, Tag item, int marked) {
  return SERVICE(HostCheckMenuItem)(zero, bar, menu, item, marked);
}

}  // namespace frame
