// The plug-in's copy of the host service table and one forwarding function per
// service. Each forwarder bears the service's name and calls the copied entry.
//
// [host thread, from DLLInit on] The copy is written once, by DLLInitPrivate.
#pragma once

#include <cstdint>
#include <cstring>

#include "frame/records.h"
#include "frame/service_list.h"

namespace frame {

// Copies kServiceCount entries; the host's table need not outlive the call.
void CopyServiceTable(const void* table, int referenceNumber);
// The number given to the latest CopyServiceTable call, or 0 before the first. The forwarders that
// need it read the variable themselves, so this is for other callers.
int ReferenceNumber();

// Instances, registration, memory. The instance record and world object
// services pass this library's reference number themselves.
inline InstanceRecord* HostNewInstanceRecord();
// The caller supplies the handle: the forwarder adds nothing of its own, unlike the instance
// record service above.
inline int HostRegisterType(int registrationHandle, Tag kind, Tag type);
inline void* HostAllocateMemory(int size);  // zero-filled
inline int HostFreeMemory(void* memory);    // null accepted

// Messages.
inline int HostSendMessage(const MessageRecord* message);

// Streams.
inline int HostOpenStream(StreamRecord* stream);  // 0: not open
inline int HostCloseStream(StreamRecord* stream);
inline int HostReadStreamInt(std::int32_t* out, StreamRecord* stream);
inline int HostReadStreamFloat(float* out, StreamRecord* stream);
inline int HostReadStreamDouble(double* out, StreamRecord* stream);
inline int HostReadStreamString(char* out, int size, StreamRecord* stream);  // at most size - 1 characters

// World objects and the user's aircraft.
inline ObjectRecord* HostCreateWorldObject(const char* fileName);  // null when it cannot
inline int HostDestroyWorldObject(ObjectRecord* record);           // first word must be 0
inline int HostActivateObject(const ObjectHandle* object);
inline int HostSetObjectName(const ObjectHandle* object, const char* name);
inline int HostSetObjectLabels(const ObjectHandle* object, const char* a, const char* b);
inline int HostSetObjectOption(const ObjectHandle* object, int value);
inline int HostGetUserObject(ObjectHandle* out);
inline int HostGetObjectPosition(const ObjectHandle* object, Position* out);
inline int HostSetObjectPosition(const ObjectHandle* object, const Position* position);
inline int HostGetObjectOrientation(const ObjectHandle* object, Orientation* out);
inline int HostSetObjectOrientation(const ObjectHandle* object, const Orientation* orientation);
inline int HostSetObjectSpeed(const ObjectHandle* object, const float* speed);
inline int HostGetObjectTitle(const ObjectHandle* object, char* out, int size);
inline int HostGetObjectHeightAboveGround(const ObjectHandle* object, float* out);
inline int HostGetObjectSize(const ObjectHandle* object, float* out);
inline int HostGetObjectState(const ObjectHandle* object, std::int32_t* out);
inline int HostGetDistanceToNamedObject(const char* name, const Position* where, float* out);
inline int HostComputeOrientation(const Triple* a, Orientation* out, const Triple* c);

// Geometry, terrain, airports.
inline double HostGetGroundElevation(const Position* where);
inline double HostConvertHeading(float radians);
inline double HostNormalizeAngle(float radians);  // into [0, 2 pi)
inline double HostGetDistance(const Position* a, const Position* b);
inline int HostIsWithinDistance(const Position* a, const Position* b, float distance);
// Structure results: exactly sizeof(*out) bytes are written to out.
inline void HostOffsetPosition(const Position* from, const PolarOffset* offset, Position* out);
inline void HostGetPolarOffset(const Position* from, const Position* to, PolarOffset* out);
inline int HostGetPositionValue(const Position* where, float* out);
inline int HostGetNearestAirport(const Position* near, AirportRecord* out, std::int32_t* unused);  // 0: none

// Weather and time.
inline int HostGetWeather(WeatherRecord* out);
inline int HostSetWeather(const WeatherRecord* weather);
inline void HostGetDate(CalendarDate* out);
inline int HostSetDate(CalendarDate date);
inline void HostGetTimeOfDay(TimeOfDay* out);
inline int HostSetTimeOfDay(TimeOfDay time);
inline double HostGetFrameTime();

// User interface.
inline int HostShowStatusText(const char* text, int seconds);
inline int HostShowMessage(const char* text);
inline int HostGetKeyBinding(Tag command, std::int32_t* key, std::int32_t* modifiers);
inline int HostAddKeyCommand(Tag command, const char* label, int key, int modifiers);
inline int HostReportKeyCommand(Tag command);
inline int HostOpenWindow(Tag window, const char* file, InstanceRecord* record);
inline int HostCloseWindow(Tag window);
inline int HostIsWindowOpen(Tag window);
inline int HostAddMenu(int zero, Tag bar, Tag menu, const char* title);
inline int HostAddMenuItem(int zero, Tag bar, Tag menu, Tag item, const char* text);
inline int HostCheckMenuItem(int zero, Tag bar, Tag menu, Tag item, int marked);

// The copied table, and the forwarders below it: inline, so that a call to a
// service is one indirect call through the table, as the host's own calls
// are, rather than a call to a function that jumps there.
namespace detail {

// This library's state: hidden, so each plug-in has its own.
extern ServiceEntry gServices[kServiceCount];
// Stays 0 until CopyServiceTable stores the host's number. HostNewInstanceRecord and
// HostCreateWorldObject read it at each call, so neither may run before the copy.
extern int gReferenceNumber;

// Neither the index nor the entry is checked here. The slot number must lie in 0 to kServiceCount
// - 1, and CopyServiceTable must have run: until then the table is zero-initialised and the result
// is a null function pointer.
template <class Signature>
Signature Entry(int slotNumber) {
  // The cast takes the caller's word for the type. Signature must match the host function's real
  // parameters, result and calling convention, because a mismatch compiles and then corrupts the
  // call.
  return reinterpret_cast<Signature>(gServices[slotNumber]);
}

}  // namespace detail

// One name picks both the type and the index, so the two cannot be paired wrongly.
// FRAME_SERVICE(HostSetDate) becomes Entry<signature::HostSetDate>(slot::HostSetDate), a function
// pointer that the argument list after it calls. A new service therefore needs an entry of the
// same name in both signature and slot. The macro is undefined at the end of the header, so files
// that include it never see it.
#define FRAME_SERVICE(name) ::frame::detail::Entry<signature::name>(slot::name)

inline InstanceRecord* HostNewInstanceRecord() {
  return FRAME_SERVICE(HostNewInstanceRecord)(detail::gReferenceNumber);
}
inline int HostRegisterType(int registrationHandle, Tag kind, Tag type) {
  return FRAME_SERVICE(HostRegisterType)(registrationHandle, kind, type);
}
// The result can be null, so test it before use. The size is an int: a size_t above 2147483647
// changes its value in the conversion before the host sees it.
inline void* HostAllocateMemory(int size) { return FRAME_SERVICE(HostAllocateMemory)(size); }
inline int HostFreeMemory(void* memory) { return FRAME_SERVICE(HostFreeMemory)(memory); }

inline int HostSendMessage(const MessageRecord* message) { return FRAME_SERVICE(HostSendMessage)(message); }

inline int HostOpenStream(StreamRecord* stream) { return FRAME_SERVICE(HostOpenStream)(stream); }
inline int HostCloseStream(StreamRecord* stream) { return FRAME_SERVICE(HostCloseStream)(stream); }
// In the read calls the destination comes first and the stream last, the order fread uses. The
// pointer's type must suit the call, since each kind of value has its own service.
inline int HostReadStreamInt(std::int32_t* out, StreamRecord* stream) {
  return FRAME_SERVICE(HostReadStreamInt)(out, stream);
}
inline int HostReadStreamFloat(float* out, StreamRecord* stream) {
  return FRAME_SERVICE(HostReadStreamFloat)(out, stream);
}
inline int HostReadStreamDouble(double* out, StreamRecord* stream) {
  return FRAME_SERVICE(HostReadStreamDouble)(out, stream);
}
// Pass the buffer's full size, not one less. With char text[64] the argument is 64, and at most 63
// characters arrive.
inline int HostReadStreamString(char* out, int size, StreamRecord* stream) {
  return FRAME_SERVICE(HostReadStreamString)(out, size, stream);
}

inline ObjectRecord* HostCreateWorldObject(const char* fileName) {
  // The host's service takes two arguments where the forwarder takes one: the reference number
  // goes second, after the file name.
  return FRAME_SERVICE(HostCreateWorldObject)(fileName, detail::gReferenceNumber);
}
// The rule that the record's first word be 0 is not tested here, so the caller must meet it before
// the call.
inline int HostDestroyWorldObject(ObjectRecord* record) { return FRAME_SERVICE(HostDestroyWorldObject)(record); }
// From here on an object is named by the address of an ObjectHandle. The ObjectRecord pointer from
// HostCreateWorldObject is a different type and serves only HostDestroyWorldObject among these
// calls.
inline int HostActivateObject(const ObjectHandle* object) { return FRAME_SERVICE(HostActivateObject)(object); }
inline int HostSetObjectName(const ObjectHandle* object, const char* name) {
  return FRAME_SERVICE(HostSetObjectName)(object, name);
}
// Both labels have the same type, so swapping them compiles without a warning; they reach the host
// in the order given.
inline int HostSetObjectLabels(const ObjectHandle* object, const char* a, const char* b) {
  return FRAME_SERVICE(HostSetObjectLabels)(object, a, b);
}
inline int HostSetObjectOption(const ObjectHandle* object, int value) {
  return FRAME_SERVICE(HostSetObjectOption)(object, value);
}
inline int HostGetUserObject(ObjectHandle* out) { return FRAME_SERVICE(HostGetUserObject)(out); }
inline int HostGetObjectPosition(const ObjectHandle* object, Position* out) {
  return FRAME_SERVICE(HostGetObjectPosition)(object, out);
}
inline int HostSetObjectPosition(const ObjectHandle* object, const Position* position) {
  return FRAME_SERVICE(HostSetObjectPosition)(object, position);
}
inline int HostGetObjectOrientation(const ObjectHandle* object, Orientation* out) {
  return FRAME_SERVICE(HostGetObjectOrientation)(object, out);
}
inline int HostSetObjectOrientation(const ObjectHandle* object, const Orientation* orientation) {
  return FRAME_SERVICE(HostSetObjectOrientation)(object, orientation);
}
// The speed goes by address, so a literal or a computed value must first be put in a float
// variable.
inline int HostSetObjectSpeed(const ObjectHandle* object, const float* speed) {
  return FRAME_SERVICE(HostSetObjectSpeed)(object, speed);
}
inline int HostGetObjectTitle(const ObjectHandle* object, char* out, int size) {
  return FRAME_SERVICE(HostGetObjectTitle)(object, out, size);
}
inline int HostGetObjectHeightAboveGround(const ObjectHandle* object, float* out) {
  return FRAME_SERVICE(HostGetObjectHeightAboveGround)(object, out);
}
// The type is a plain float pointer, so the compiler cannot check that out has room for what the
// host writes.
inline int HostGetObjectSize(const ObjectHandle* object, float* out) {
  return FRAME_SERVICE(HostGetObjectSize)(object, out);
}
inline int HostGetObjectState(const ObjectHandle* object, std::int32_t* out) {
  return FRAME_SERVICE(HostGetObjectState)(object, out);
}
// The distance arrives through out as a float; the int returned is a separate answer and must not
// be read as the distance.
inline int HostGetDistanceToNamedObject(const char* name, const Position* where, float* out) {
  return FRAME_SERVICE(HostGetDistanceToNamedObject)(name, where, out);
}
// The output stands between the two inputs. Keep this order, which is that of the host's
// signature.
inline int HostComputeOrientation(const Triple* a, Orientation* out, const Triple* c) {
  return FRAME_SERVICE(HostComputeOrientation)(a, out, c);
}

inline double HostGetGroundElevation(const Position* where) { return FRAME_SERVICE(HostGetGroundElevation)(where); }
// The argument is a float though the result is a double, so a double passed in is rounded first:
// 0.1 reaches the host as about 0.1000000015.
inline double HostConvertHeading(float radians) { return FRAME_SERVICE(HostConvertHeading)(radians); }
inline double HostNormalizeAngle(float radians) { return FRAME_SERVICE(HostNormalizeAngle)(radians); }
inline double HostGetDistance(const Position* a, const Position* b) { return FRAME_SERVICE(HostGetDistance)(a, b); }
// The limit is a float as well, so a double taken from HostGetDistance is narrowed before it is
// compared.
inline int HostIsWithinDistance(const Position* a, const Position* b, float distance) {
  return FRAME_SERVICE(HostIsWithinDistance)(a, b, distance);
}

// The structure results arrive in an area of our own; only their exact size
// reaches the caller's destination.
inline void HostOffsetPosition(const Position* from, const PolarOffset* offset, Position* out) {
  // The service has returned its whole result before anything is written to out, so out may be the
  // same object as from.
  const Position result = FRAME_SERVICE(HostOffsetPosition)(from, offset);
  // The 24 is written out rather than taken from the type, so it must follow any change in the
  // size of Position. Too small a count leaves the end of out unset; too large a one reads past
  // result and writes past out.
  std::memcpy(out, &result, 24);
}
inline void HostGetPolarOffset(const Position* from, const Position* to, PolarOffset* out) {
  // Both arguments have the same type, so the compiler cannot catch a swap of start and end.
  const PolarOffset result = FRAME_SERVICE(HostGetPolarOffset)(from, to);
  std::memcpy(out, &result, 24);
}
inline int HostGetPositionValue(const Position* where, float* out) {
  return FRAME_SERVICE(HostGetPositionValue)(where, out);
}
// The third pointer is passed on despite its name, because the call must match the host's
// signature. A result of 0 leaves the record as it was, so test it before reading out.
inline int HostGetNearestAirport(const Position* near, AirportRecord* out, std::int32_t* unused) {
  return FRAME_SERVICE(HostGetNearestAirport)(near, out, unused);
}

// Here the host writes straight into the caller's record, with no copy between as for the date and
// time below.
inline int HostGetWeather(WeatherRecord* out) { return FRAME_SERVICE(HostGetWeather)(out); }
inline int HostSetWeather(const WeatherRecord* weather) { return FRAME_SERVICE(HostSetWeather)(weather); }
inline void HostGetDate(CalendarDate* out) {
  const CalendarDate result = FRAME_SERVICE(HostGetDate)();
  // The count must equal the size of CalendarDate, 12 bytes here against 16 for TimeOfDay below.
  std::memcpy(out, &result, 12);
}
// The date goes by value, so the caller's own structure cannot be changed by the call.
inline int HostSetDate(CalendarDate date) { return FRAME_SERVICE(HostSetDate)(date); }
inline void HostGetTimeOfDay(TimeOfDay* out) {
  const TimeOfDay result = FRAME_SERVICE(HostGetTimeOfDay)();
  std::memcpy(out, &result, 16);
}
inline int HostSetTimeOfDay(TimeOfDay time) { return FRAME_SERVICE(HostSetTimeOfDay)(time); }
inline double HostGetFrameTime() { return FRAME_SERVICE(HostGetFrameTime)(); }

// The time is in whole seconds: a floating-point 2.5 becomes 2 in the conversion.
inline int HostShowStatusText(const char* text, int seconds) {
  return FRAME_SERVICE(HostShowStatusText)(text, seconds);
}
inline int HostShowMessage(const char* text) { return FRAME_SERVICE(HostShowMessage)(text); }
// The key and modifiers come back through two pointers, while HostAddKeyCommand takes them by
// value; the command tag comes first in both.
inline int HostGetKeyBinding(Tag command, std::int32_t* key, std::int32_t* modifiers) {
  return FRAME_SERVICE(HostGetKeyBinding)(command, key, modifiers);
}
inline int HostAddKeyCommand(Tag command, const char* label, int key, int modifiers) {
  return FRAME_SERVICE(HostAddKeyCommand)(command, label, key, modifiers);
}
inline int HostReportKeyCommand(Tag command) { return FRAME_SERVICE(HostReportKeyCommand)(command); }
// The closing and testing calls below take the window's tag alone, so a caller keeps the tag to
// refer to the window later.
inline int HostOpenWindow(Tag window, const char* file, InstanceRecord* record) {
  return FRAME_SERVICE(HostOpenWindow)(window, file, record);
}
inline int HostCloseWindow(Tag window) { return FRAME_SERVICE(HostCloseWindow)(window); }
inline int HostIsWindowOpen(Tag window) { return FRAME_SERVICE(HostIsWindowOpen)(window); }
// The first argument is forwarded as given, not forced to 0, so each caller must pass the 0
// itself.
inline int HostAddMenu(int zero, Tag bar, Tag menu, const char* title) {
  return FRAME_SERVICE(HostAddMenu)(zero, bar, menu, title);
}
// Bar, menu and item are all plain Tag values, so a wrong order compiles. They run from the
// outermost to the innermost, and HostCheckMenuItem takes the same three in the same order.
inline int HostAddMenuItem(int zero, Tag bar, Tag menu, Tag item, const char* text) {
  return FRAME_SERVICE(HostAddMenuItem)(zero, bar, menu, item, text);
}
inline int HostCheckMenuItem(int zero, Tag bar, Tag menu, Tag item, int marked) {
  return FRAME_SERVICE(HostCheckMenuItem)(zero, bar, menu, item, marked);
}

#undef FRAME_SERVICE

}  // namespace frame
