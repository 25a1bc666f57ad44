// Every record that crosses the boundary between the host and a plug-in,
// each with its layout proved beside it.
//
// The layouts are those of the host's 32-bit platform. On a 64-bit build a
// pointer field keeps its byte offset and widens to 8 bytes; the object handle
// stays at byte 8 of an object record; table entries widen to 8 bytes, so
// entry k lies at byte 8k (see callbacks.h and service_list.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/tags.h"

namespace frame {

inline constexpr bool kPointers32 = sizeof(void*) == 4;

// Host units: feet for altitudes and distances, radians for angles.
struct Position {
  double x;         // first horizontal coordinate
  double y;         // second horizontal coordinate
  double altitude;  // feet
};
static_assert(sizeof(Position) == 24 && offsetof(Position, y) == 8 && offsetof(Position, altitude) == 16);

struct Orientation {
  double pitch;
  double heading;
  double bank;
};
static_assert(sizeof(Orientation) == 24 && offsetof(Orientation, heading) == 8 && offsetof(Orientation, bank) == 16);

struct PolarOffset {
  double elevation;  // radians
  double bearing;    // radians
  double range;      // feet
};
static_assert(sizeof(PolarOffset) == 24 && offsetof(PolarOffset, bearing) == 8 && offsetof(PolarOffset, range) == 16);

// A record of three doubles with no further meaning (HostComputeOrientation).
struct Triple {
  double values[3];
};
static_assert(sizeof(Triple) == 24);

// Opaque to plug-ins: names one world object for the object services.
struct ObjectHandle {
  std::uint32_t words[3];
};
static_assert(sizeof(ObjectHandle) == 12);

// Host-owned. The first word is the plug-in's; the handle starts at byte 8.
struct ObjectRecord {
  void* pluginWord;
  alignas(8) ObjectHandle handle;
};
static_assert(offsetof(ObjectRecord, pluginWord) == 0 && offsetof(ObjectRecord, handle) == 8);
static_assert(sizeof(ObjectRecord) == 24);

// Host-owned. The first word holds the plug-in's instance memory, or 0.
struct InstanceRecord {
  void* instanceMemory;
};
static_assert(offsetof(InstanceRecord, instanceMemory) == 0 && sizeof(InstanceRecord) == sizeof(void*));

// Owned by the caller; the bytes after the mode's terminator are the host's.
struct StreamRecord {
  char path[64];  // relative to the host's folder, '\' between folders
  char mode[8];   // "rt"
};
static_assert(sizeof(StreamRecord) == 72 && offsetof(StreamRecord, mode) == 64);

struct TimeOfDay {
  std::int32_t hour;  // 0 to 23
  std::int32_t minute;
  std::int32_t second;
  std::int32_t extra;  // the host's; no plug-in interprets it
};
static_assert(sizeof(TimeOfDay) == 16 && offsetof(TimeOfDay, minute) == 4 && offsetof(TimeOfDay, second) == 8 &&
              offsetof(TimeOfDay, extra) == 12);

// The host reads the fields as month, day and year.
struct CalendarDate {
  std::int32_t month;
  std::int32_t day;
  std::int32_t year;
};
static_assert(sizeof(CalendarDate) == 12 && offsetof(CalendarDate, day) == 4 && offsetof(CalendarDate, year) == 8);

// Values in the host's units; every byte not named is zero.
struct WeatherRecord {
  double visibility;
  std::int32_t surfaceTemperature;
  std::int32_t dewPoint;
  double altimeter;  // 29.92 is standard sea-level pressure
  std::int32_t windSpeed;
  std::int32_t gustSpeed;
  std::int32_t windDirection;  // whole degrees, 0 to 359
  std::uint8_t windFluctuates;
  std::uint8_t zero37[27];
  std::int32_t layerActive;
  std::int32_t layerBase;
  std::int32_t layerType;
  std::int32_t layerHeight;
  std::uint8_t zero80[16];
};
static_assert(sizeof(WeatherRecord) == 96);
static_assert(offsetof(WeatherRecord, visibility) == 0 && offsetof(WeatherRecord, surfaceTemperature) == 8 &&
              offsetof(WeatherRecord, dewPoint) == 12 && offsetof(WeatherRecord, altimeter) == 16);
static_assert(offsetof(WeatherRecord, windSpeed) == 24 && offsetof(WeatherRecord, gustSpeed) == 28 &&
              offsetof(WeatherRecord, windDirection) == 32 && offsetof(WeatherRecord, windFluctuates) == 36 &&
              offsetof(WeatherRecord, zero37) == 37);
static_assert(offsetof(WeatherRecord, layerActive) == 64 && offsetof(WeatherRecord, layerBase) == 68 &&
              offsetof(WeatherRecord, layerType) == 72 && offsetof(WeatherRecord, layerHeight) == 76 &&
              offsetof(WeatherRecord, zero80) == 80);

// Host-owned, read only. Packed to 4 so that the next pointer keeps byte 300
// when it widens to 8 bytes.
#pragma pack(push, 4)
struct RunwayEnd {
  float headingDegrees;
  std::uint8_t host64[8];
  Position position;
};
struct RunwayRecord {
  std::uint8_t host0[20];
  std::int32_t kind;  // a walk of the list stops after kind 4
  std::uint8_t host24[36];
  RunwayEnd first;  // heading at 60, position at 72
  std::uint8_t host96[84];
  RunwayEnd second;  // heading at 180, position at 192
  std::uint8_t host216[84];
  RunwayRecord* next;  // null at the end
};
#pragma pack(pop)
inline constexpr std::int32_t kRunwayKindEndsList = 4;
static_assert(sizeof(RunwayEnd) == 36 && offsetof(RunwayEnd, position) == 12);
static_assert(offsetof(RunwayRecord, kind) == 20 && offsetof(RunwayRecord, first) == 60 &&
              offsetof(RunwayRecord, second) == 180 && offsetof(RunwayRecord, next) == 300);
static_assert(offsetof(RunwayRecord, first) + offsetof(RunwayEnd, position) == 72 &&
              offsetof(RunwayRecord, second) + offsetof(RunwayEnd, position) == 192);
static_assert(sizeof(RunwayRecord) == (kPointers32 ? 304 : 308));

// Cleared by the caller, filled by the host; only the runway list is read.
struct AirportRecord {
  std::uint8_t host0[256];
  RunwayRecord* runways;  // null for none
  std::uint8_t host264[272 - 256 - sizeof(void*)];
};
static_assert(offsetof(AirportRecord, runways) == 256 && sizeof(AirportRecord) == 272);

// Filled by DLLInit; the host gives at least 644 bytes.
struct InfoRecord {
  char displayName[128];
  char maker[128];
  char author[128];
  char versionAndDate[128];
  char contact[128];
  std::int32_t hundred;  // always 100
};
static_assert(sizeof(InfoRecord) == 644 && offsetof(InfoRecord, maker) == 128 && offsetof(InfoRecord, author) == 256 &&
              offsetof(InfoRecord, versionAndDate) == 384 && offsetof(InfoRecord, contact) == 512 &&
              offsetof(InfoRecord, hundred) == 640);

// The record a plug-in publishes a value in. Senders write bytes 0 to 11 and
// 24 to 31 only; everything else stays zero.
struct MessageRecord {
  Tag id;      // setd
  Tag sender;  // the sender's subsystem type
  Tag kind;    // real or cptr
  std::uint8_t zero12[12];
  union {
    double real;
    const char* text;  // followed by zero bytes on a 32-bit platform
    std::uint8_t bytes[8];
  } value;
  std::uint8_t zero32[40];
};
static_assert(sizeof(MessageRecord) == 72);
static_assert(offsetof(MessageRecord, id) == 0 && offsetof(MessageRecord, sender) == 4 &&
              offsetof(MessageRecord, kind) == 8 && offsetof(MessageRecord, zero12) == 12 &&
              offsetof(MessageRecord, value) == 24 && offsetof(MessageRecord, zero32) == 32);

}  // namespace frame
