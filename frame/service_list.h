// The host service table: 547 function pointers, of which the system uses the
// 56 listed here. Entry N lies at byte 4N on the host's 32-bit platform and at
// byte 8N where pointers are 8 bytes wide.
//
// One list serves both sides: the plug-ins' forwarding functions call through
// these signatures, and the reference host's implementations are checked
// against them at compile time.
#pragma once

#include <cstdint>

#include "frame/abi.h"
#include "frame/records.h"

namespace frame {

// Counts the whole table, including the entries that the list leaves out. Valid slots therefore
// run from 0 to 546, and the highest one listed, 538, lies inside that range. An array indexed
// directly by slot number needs this many elements, not one per listed service, because the
// numbers are sparse: slot 538 would be far beyond an array of 56. With 4-byte pointers the table
// spans 547 * 4 = 2188 bytes, and with 8-byte pointers 4376.
inline constexpr int kServiceCount = 547;

// clang-format off
// X(slot, name, result, parameters). The callers test only the results
// marked "tested"; every other integer result is ignored, and a host may
// return 0 for it.
#define FRAME_SERVICES(X)                                                                                                 \
  X(0, HostNewInstanceRecord, InstanceRecord*, (int referenceNumber))                                                     \
  X(2, HostCreateWorldObject, ObjectRecord*, (const char* fileName, int referenceNumber))             /* tested */        \
  X(4, HostDestroyWorldObject, int, (ObjectRecord* record))                                                               \
  X(5, HostRegisterType, int, (int registrationHandle, Tag kind, Tag type))                                               \
  X(6, HostSendMessage, int, (const MessageRecord* message))                                                              \
  X(29, HostOpenStream, int, (StreamRecord* stream))                                                  /* tested */        \
  X(30, HostCloseStream, int, (StreamRecord* stream))                                                                     \
  X(37, HostReadStreamInt, int, (std::int32_t* out, StreamRecord* stream))                                                \
  X(39, HostReadStreamFloat, int, (float* out, StreamRecord* stream))                                                     \
  X(40, HostReadStreamDouble, int, (double* out, StreamRecord* stream))                                                   \
  X(41, HostReadStreamString, int, (char* out, int size, StreamRecord* stream))                                           \
  X(87, HostGetNearestAirport, int, (const Position* near, AirportRecord* out, std::int32_t* unused)) /* tested */        \
  X(88, HostGetPositionValue, int, (const Position* where, float* out))                                                   \
  X(115, HostGetUserObject, int, (ObjectHandle* out))                                                                     \
  X(118, HostGetObjectPosition, int, (const ObjectHandle* object, Position* out))                                         \
  X(119, HostSetObjectPosition, int, (const ObjectHandle* object, const Position* position))                              \
  X(120, HostGetObjectOrientation, int, (const ObjectHandle* object, Orientation* out))                                   \
  X(121, HostSetObjectOrientation, int, (const ObjectHandle* object, const Orientation* o))                               \
  X(129, HostSetObjectSpeed, int, (const ObjectHandle* object, const float* speed))                                       \
  X(144, HostGetObjectTitle, int, (const ObjectHandle* object, char* out, int size))                                      \
  X(145, HostSetObjectName, int, (const ObjectHandle* object, const char* name))                                          \
  X(147, HostSetObjectLabels, int, (const ObjectHandle* object, const char* a, const char* b))                            \
  X(148, HostGetObjectHeightAboveGround, int, (const ObjectHandle* object, float* out))                                   \
  X(167, HostGetObjectSize, int, (const ObjectHandle* object, float* out))                                                \
  X(169, HostGetObjectState, int, (const ObjectHandle* object, std::int32_t* out))                                        \
  X(177, HostActivateObject, int, (const ObjectHandle* object))                                                           \
  X(183, HostGetGroundElevation, double, (const Position* where))                                                         \
  X(186, HostGetWeather, int, (WeatherRecord* out))                                                                       \
  X(187, HostSetWeather, int, (const WeatherRecord* weather))                                                             \
  X(209, HostConvertHeading, double, (float radians))                                                                     \
  X(210, HostNormalizeAngle, double, (float radians))                                                                     \
  X(214, HostGetDistance, double, (const Position* a, const Position* b))                                                 \
  X(215, HostOffsetPosition, Position, (const Position* from, const PolarOffset* offset))                                 \
  X(216, HostGetPolarOffset, PolarOffset, (const Position* from, const Position* to))                                     \
  X(229, HostShowStatusText, int, (const char* text, int seconds))                                                        \
  X(243, HostGetDate, CalendarDate, ())                                                                                   \
  X(244, HostSetDate, int, (CalendarDate date))                                                                           \
  X(245, HostGetTimeOfDay, TimeOfDay, ())                                                                                 \
  X(246, HostSetTimeOfDay, int, (TimeOfDay time))                                                                         \
  X(249, HostAllocateMemory, void*, (int size))                                                       /* zero-filled */   \
  X(250, HostFreeMemory, int, (void* memory))                                                         /* null accepted */ \
  X(277, HostGetFrameTime, double, ())                                                                                    \
  X(285, HostComputeOrientation, int, (const Triple* a, Orientation* out, const Triple* c))                               \
  X(315, HostIsWithinDistance, int, (const Position* a, const Position* b, float distance))           /* tested */        \
  X(319, HostShowMessage, int, (const char* text))                                                                        \
  X(359, HostGetKeyBinding, int, (Tag command, std::int32_t* key, std::int32_t* modifiers))                               \
  X(360, HostAddKeyCommand, int, (Tag command, const char* label, int key, int modifiers))                                \
  X(373, HostReportKeyCommand, int, (Tag command))                                                                        \
  X(374, HostOpenWindow, int, (Tag window, const char* file, InstanceRecord* record))                                     \
  X(375, HostCloseWindow, int, (Tag window))                                                                              \
  X(377, HostIsWindowOpen, int, (Tag window))                                                         /* tested */        \
  X(388, HostAddMenu, int, (int zero, Tag bar, Tag menu, const char* title))                                              \
  X(389, HostAddMenuItem, int, (int zero, Tag bar, Tag menu, Tag item, const char* text))                                 \
  X(393, HostCheckMenuItem, int, (int zero, Tag bar, Tag menu, Tag item, int marked))                                     \
  X(496, HostGetDistanceToNamedObject, int, (const char* name, const Position* where, float* out))                        \
  X(538, HostSetObjectOption, int, (const ObjectHandle* object, int value))
// clang-format on

// Slot numbers, by service name: slot::HostGetUserObject == 115.
namespace slot {
// Uses the number and the name and drops the other two arguments, which must still be accepted
// because each row of the list passes four. A row such as X(214, HostGetDistance, double, ...)
// becomes the constant HostGetDistance = 214. The semicolon belongs to this macro because the list
// puts no separator between its rows; that also lets the array below supply a comma instead.
#define FRAME_SERVICE_SLOT(number, name, result, params) inline constexpr int name = number;
// The constants need a namespace of their own, since the signatures reuse the same names for types
// and one scope could not hold both. A name listed twice fails to compile here as a redefinition,
// but a number listed twice does not: both names would then lead to the same table entry. When
// adding a row, compare its number with its neighbours; the ascending order makes a repeat easy to
// spot.
FRAME_SERVICES(FRAME_SERVICE_SLOT)
#undef FRAME_SERVICE_SLOT
}  // namespace slot

// Function pointer types, by service name: signature::HostGetUserObject.
namespace signature {
// The parameter list arrives as one macro argument because its parentheses shield the commas
// inside it, and those same parentheses then complete the function pointer type. For slot 214 the
// result is double(FRAME_CALL*)(const Position* a, const Position* b). FRAME_CALL must stay inside
// the pointer declarator so that the convention is part of the type. An empty list, as for
// HostGetDate, means no arguments, and results such as PolarOffset are returned by value.
#define FRAME_SERVICE_SIGNATURE(number, name, result, params) using name = result(FRAME_CALL*) params;
// Each alias shares its name with a slot constant, so one service name selects both the table
// entry and the type to call it through. Entries are held as the generic ServiceEntry, which takes
// no arguments, so an entry has to be cast to the alias of its own slot before it is called.
// Pairing the slot of one service with the signature of another would still compile after such a
// cast, but the call would be undefined.
FRAME_SERVICES(FRAME_SERVICE_SIGNATURE)
#undef FRAME_SERVICE_SIGNATURE
}  // namespace signature

// The slots in use, ascending.
inline constexpr int kUsedServiceSlots[] = {
#define FRAME_SERVICE_NUMBER(number, name, result, params) number,
    FRAME_SERVICES(FRAME_SERVICE_NUMBER)
#undef FRAME_SERVICE_NUMBER
};
// Dividing the array's size by that of one element gives the number of rows: with 4-byte integers,
// 224 / 4 = 56. A row dropped or added by accident stops the build, so an intended change to the
// list has to update this number too. Only the count is checked. Rows out of order, a repeated
// number or one above 546 would all pass, so the ascending order promised for the array rests on
// where each row is placed in the list.
static_assert(sizeof(kUsedServiceSlots) / sizeof(kUsedServiceSlots[0]) == 56);

// One entry of the table, as a plug-in copies it.
using ServiceEntry = void (*)();

}  // namespace frame
