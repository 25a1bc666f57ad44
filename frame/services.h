// The plug-in's copy of the host service table and one forwarding function per
// service. Each forwarder bears the service's name and calls the copied entry.
//
// [host thread, from DLLInit on] The copy is written once, by DLLInitPrivate.
#pragma once

#include <cstdint>

#include "frame/records.h"
#include "frame/service_list.h"

namespace frame {

// Copies kServiceCount entries; the host's table need not outlive the call.
void CopyServiceTable(const void* table, int referenceNumber);
int ReferenceNumber();

// Instances, registration, memory. The instance record and world object
// services pass this library's reference number themselves.
InstanceRecord* HostNewInstanceRecord();
int HostRegisterType(int registrationHandle, Tag kind, Tag type);
void* HostAllocateMemory(int size);  // zero-filled
int HostFreeMemory(void* memory);    // null accepted

// Messages.
int HostSendMessage(const MessageRecord* message);

// Streams.
int HostOpenStream(StreamRecord* stream);  // 0: not open
int HostCloseStream(StreamRecord* stream);
int HostReadStreamInt(std::int32_t* out, StreamRecord* stream);
int HostReadStreamFloat(float* out, StreamRecord* stream);
int HostReadStreamDouble(double* out, StreamRecord* stream);
int HostReadStreamString(char* out, int size, StreamRecord* stream);  // at most size - 1 characters

// World objects and the user's aircraft.
ObjectRecord* HostCreateWorldObject(const char* fileName);  // null when it cannot
int HostDestroyWorldObject(ObjectRecord* record);           // first word must be 0
int HostActivateObject(const ObjectHandle* object);
int HostSetObjectName(const ObjectHandle* object, const char* name);
int HostSetObjectLabels(const ObjectHandle* object, const char* a, const char* b);
int HostSetObjectOption(const ObjectHandle* object, int value);
int HostGetUserObject(ObjectHandle* out);
int HostGetObjectPosition(const ObjectHandle* object, Position* out);
int HostSetObjectPosition(const ObjectHandle* object, const Position* position);
int HostGetObjectOrientation(const ObjectHandle* object, Orientation* out);
int HostSetObjectOrientation(const ObjectHandle* object, const Orientation* orientation);
int HostSetObjectSpeed(const ObjectHandle* object, const float* speed);
int HostGetObjectTitle(const ObjectHandle* object, char* out, int size);
int HostGetObjectHeightAboveGround(const ObjectHandle* object, float* out);
int HostGetObjectSize(const ObjectHandle* object, float* out);
int HostGetObjectState(const ObjectHandle* object, std::int32_t* out);
int HostGetDistanceToNamedObject(const char* name, const Position* where, float* out);
int HostComputeOrientation(const Triple* a, Orientation* out, const Triple* c);

// Geometry, terrain, airports.
double HostGetGroundElevation(const Position* where);
double HostConvertHeading(float radians);
double HostNormalizeAngle(float radians);  // into [0, 2 pi)
double HostGetDistance(const Position* a, const Position* b);
int HostIsWithinDistance(const Position* a, const Position* b, float distance);
// Structure results: exactly sizeof(*out) bytes are written to out.
void HostOffsetPosition(const Position* from, const PolarOffset* offset, Position* out);
void HostGetPolarOffset(const Position* from, const Position* to, PolarOffset* out);
int HostGetPositionValue(const Position* where, float* out);
int HostGetNearestAirport(const Position* near, AirportRecord* out, std::int32_t* unused);  // 0: none

// Weather and time.
int HostGetWeather(WeatherRecord* out);
int HostSetWeather(const WeatherRecord* weather);
void HostGetDate(CalendarDate* out);
int HostSetDate(CalendarDate date);
void HostGetTimeOfDay(TimeOfDay* out);
int HostSetTimeOfDay(TimeOfDay time);
double HostGetFrameTime();

// User interface.
int HostShowStatusText(const char* text, int seconds);
int HostShowMessage(const char* text);
int HostGetKeyBinding(Tag command, std::int32_t* key, std::int32_t* modifiers);
int HostAddKeyCommand(Tag command, const char* label, int key, int modifiers);
int HostReportKeyCommand(Tag command);
int HostOpenWindow(Tag window, const char* file, InstanceRecord* record);
int HostCloseWindow(Tag window);
int HostIsWindowOpen(Tag window);
int HostAddMenu(int zero, Tag bar, Tag menu, const char* title);
int HostAddMenuItem(int zero, Tag bar, Tag menu, Tag item, const char* text);
int HostCheckMenuItem(int zero, Tag bar, Tag menu, Tag item, int marked);

}  // namespace frame
