// The services of the world: its objects, geometry, terrain and airports,
// the weather and the time.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/files/model_files.h"
#include "host/files/object_definition.h"
#include "host/service_support.h"
#include "host/world/geometry.h"

namespace host::implementation {

using namespace frame;
using namespace service;

// --- World objects ------------------------------------------------------------

ObjectRecord* FRAME_CALL HostCreateWorldObject(const char* fileName, int referenceNumber) {
  ENTER(HostCreateWorldObject);
  // The fault is drawn before the reference check but acted on after it, so a wrong reference
  // number is still looked at in a call that is made to fail.
  const bool faulted = Faulted(h, FaultSite::kCreateWorldObject, "HostCreateWorldObject");
  CheckReference(h, referenceNumber, "HostCreateWorldObject");
  if (faulted) return nullptr;
  const std::string file = TextArgument(fileName, 260);
  const std::optional<std::string> text = ReadAddOnFile(h, file, FaultSite::kReadObjectFile);
  files::DefinitionProblem problem;
  // Three outcomes meet here: no text leaves `definition` empty and `problem` untouched, bad text
  // leaves `definition` empty with a problem to report, and good text gives a definition. The
  // first two end in a null record.
  std::optional<files::ObjectDefinition> definition =
      text ? files::ParseObjectDefinition(*text, &problem) : std::optional<files::ObjectDefinition>();
  if (!definition) {
    if (text) NoteMalformed(h, file, problem);
    h.ledger.Trace("CreateWorldObject " + file + (text ? " (malformed)" : " (unreadable)"));
    return nullptr;
  }
  std::string modelNote;
  // The definition is moved out and replaced by the one WithModelFile returns. A note about the
  // model file goes to the ledger without stopping the creation.
  definition = files::WithModelFile(std::move(*definition), &modelNote, ReadFaultAt(h, FaultSite::kReadModelFile));
  if (!modelNote.empty()) h.ledger.Note(std::move(modelNote));
  // The owner is the plug-in that is calling, not `referenceNumber`, which is only checked;
  // HostDestroyWorldObject compares this owner with its own caller.
  world::WorldObject& object = h.world.objects.Create(CallerReference(h));
  object.sourceFile = file;
  object.model = definition->model;
  object.title = definition->model;
  object.size = definition->size.value_or(0.0);
  object.restHeightFeet = definition->restHeight.value_or(0.0);
  // Placed after the size and rest height are set, because OnOrAboveGround is given the object as
  // well as the position.
  object.position = h.world.OnOrAboveGround(object, Position{0.0, 0.0, 0.0});
  h.ledger.Trace("CreateWorldObject " + file + " -> " + object.model);
  return object.record;
}

// Destroys by record, the pointer HostCreateWorldObject returned, where services such as
// HostSetObjectName take a handle. Only a record that names no object stops it: for a foreign
// owner or a leftover plug-in word Refuse is called and the object is destroyed all the same.
int FRAME_CALL HostDestroyWorldObject(ObjectRecord* record) {
  ENTER(HostDestroyWorldObject);
  world::WorldObject* object = h.world.objects.FindByRecord(record);
  if (object == nullptr) {
    Refuse(h, "HostDestroyWorldObject", "with a record that names no object");
    return 0;
  }
  if (object->owner != CallerReference(h)) Refuse(h, "HostDestroyWorldObject", "destroys another plug-in's object");
  if (record->pluginWord != nullptr) Refuse(h, "HostDestroyWorldObject", "with the record's first word not set to 0");
  // Traced before Destroy, while the model name can still be read from `object`.
  h.ledger.Trace("DestroyWorldObject " + object->model);
  h.world.objects.Destroy(object->id);
  return 0;
}

int FRAME_CALL HostActivateObject(const ObjectHandle* handle) {
  ENTER(HostActivateObject);
  TRACE_CALL(h, "ActivateObject");
  if (world::WorldObject* object = ObjectOf(h, handle, "HostActivateObject")) object->active = true;
  return 0;
}

int FRAME_CALL HostSetObjectName(const ObjectHandle* handle, const char* name) {
  ENTER(HostSetObjectName);
  TRACE_CALL(h, "SetObjectName %s", TextArgument(name, 256).c_str());
  if (world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectName")) object->name = TextArgument(name, 256);
  return 0;
}

int FRAME_CALL HostSetObjectLabels(const ObjectHandle* handle, const char* a, const char* b) {
  ENTER(HostSetObjectLabels);
  if (world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectLabels")) {
    object->labelA = TextArgument(a, 256);
    object->labelB = TextArgument(b, 256);
  }
  return 0;
}

int FRAME_CALL HostSetObjectOption(const ObjectHandle* handle, int value) {
  ENTER(HostSetObjectOption);
  TRACE_CALL(h, "SetObjectOption %d", value);
  if (world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectOption")) object->option = value;
  return 0;
}

int FRAME_CALL HostGetUserObject(ObjectHandle* out) {
  ENTER(HostGetUserObject);
  if (out != nullptr) *out = h.world.objects.HandleOf(h.world.objects.User());
  return 0;
}

// Returns 0 whether or not the object was found, as the other getters that take a handle do, so an
// unchanged `*out` is the only sign the caller gets.
int FRAME_CALL HostGetObjectPosition(const ObjectHandle* handle, Position* out) {
  ENTER(HostGetObjectPosition);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectPosition");
  if (object != nullptr && out != nullptr) *out = object->position;
  return 0;
}

int FRAME_CALL HostSetObjectPosition(const ObjectHandle* handle, const Position* position) {
  ENTER(HostSetObjectPosition);
  world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectPosition");
  if (object == nullptr || position == nullptr) return 0;
  if (!Finite(*position)) {
    Refuse(h, "HostSetObjectPosition", "with a coordinate that is not a finite number");
    return 0;
  }
  h.world.objects.PrefetchAfter(object->id);
  // What is stored is OnOrAboveGround's answer, so HostGetObjectPosition may give back another
  // position than the one passed in.
  object->position = h.world.OnOrAboveGround(*object, *position);
  return 0;
}

int FRAME_CALL HostGetObjectOrientation(const ObjectHandle* handle, Orientation* out) {
  ENTER(HostGetObjectOrientation);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectOrientation");
  if (object != nullptr && out != nullptr) *out = object->orientation;
  return 0;
}

int FRAME_CALL HostSetObjectOrientation(const ObjectHandle* handle, const Orientation* orientation) {
  ENTER(HostSetObjectOrientation);
  world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectOrientation");
  if (object == nullptr || orientation == nullptr) return 0;
  // All three angles must pass before any is stored. A NaN heading would otherwise run through the
  // sines in FlightModel::Touchdown and turn the speed into NaN too.
  if (!std::isfinite(orientation->pitch) || !std::isfinite(orientation->heading) || !std::isfinite(orientation->bank)) {
    Refuse(h, "HostSetObjectOrientation", "with an angle that is not a finite number");
    return 0;
  }
  object->orientation = *orientation;
  return 0;
}

int FRAME_CALL HostSetObjectSpeed(const ObjectHandle* handle, const float* speed) {
  ENTER(HostSetObjectSpeed);
  world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectSpeed");
  if (object == nullptr || speed == nullptr) return 0;
  // FlightModel::Step returns at once for a speed that is not finite, so storing one would stop
  // the model from moving the aircraft.
  if (!std::isfinite(*speed)) {
    Refuse(h, "HostSetObjectSpeed", "with a speed that is not a finite number");
    return 0;
  }
  object->speedKnots = *speed;
  object->speedSet = true;
  return 0;
}

int FRAME_CALL HostGetObjectTitle(const ObjectHandle* handle, char* out, int size) {
  ENTER(HostGetObjectTitle);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectTitle");
  if (object == nullptr || out == nullptr || size <= 0) return 0;
  // One byte is kept for the terminator: "Glider" with a size of 5 copies 4 characters, "Glid",
  // then the NUL. The test for `size <= 0` must come first, since a size of 0 would wrap to the
  // largest std::size_t here and the whole title would be copied.
  const std::size_t length = std::min(object->title.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(out, object->title.data(), length);
  out[length] = '\0';
  return 0;
}

int FRAME_CALL HostGetObjectHeightAboveGround(const ObjectHandle* handle, float* out) {
  ENTER(HostGetObjectHeightAboveGround);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectHeightAboveGround");
  if (object != nullptr && out != nullptr) *out = static_cast<float>(h.world.HeightAboveGroundFeet(*object));
  return 0;
}

int FRAME_CALL HostGetObjectSize(const ObjectHandle* handle, float* out) {
  ENTER(HostGetObjectSize);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectSize");
  if (object != nullptr && out != nullptr) *out = static_cast<float>(object->size);
  return 0;
}

int FRAME_CALL HostGetObjectState(const ObjectHandle* handle, std::int32_t* out) {
  ENTER(HostGetObjectState);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectState");
  if (object != nullptr && out != nullptr) *out = h.world.StateOf(*object);
  return 0;
}

int FRAME_CALL HostGetDistanceToNamedObject(const char* name, const Position* where, float* out) {
  ENTER(HostGetDistanceToNamedObject);
  // strnlen keeps the read within 256 bytes when the name has no terminator; a longer name is
  // looked up by its first 256. A null name becomes an empty view, which is still looked up.
  const std::string_view wanted = name != nullptr ? std::string_view(name, strnlen(name, 256)) : std::string_view();
  world::WorldObject* object = h.world.objects.FindByName(wanted);
  if (object != nullptr && where != nullptr && out != nullptr) {
    *out = static_cast<float>(world::SlantDistanceFeet(object->position, *where));
  }
  return 0;
}

// The orientation that looks from `a` to `c`, both read as positions.
int FRAME_CALL HostComputeOrientation(const Triple* a, Orientation* out, const Triple* c) {
  ENTER(HostComputeOrientation);
  if (out == nullptr) return 0;
  Orientation result{};
  if (a != nullptr && c != nullptr) {
    // Plug-ins ask it for the same two points frame after frame; the last
    // answer stands for the same bits (a pure function of them).
    static Triple lastA{}, lastC{};
    static Orientation lastResult{};
    static bool answered = false;
    // Comparing bits is stricter than comparing numbers: 0.0 and -0.0 count as different and are
    // merely worked out again, while a NaN with the same bits still matches. `answered` keeps the
    // zeroed points of the first call from passing for a real answer.
    if (answered && std::memcmp(a, &lastA, sizeof lastA) == 0 && std::memcmp(c, &lastC, sizeof lastC) == 0) {
      *out = lastResult;
      return 0;
    }
    const Position from{a->values[0], a->values[1], a->values[2]};
    const Position to{c->values[0], c->values[1], c->values[2]};
    const PolarOffset offset = world::PolarOffsetBetween(from, to);
    result = Orientation{offset.elevation, offset.bearing, 0.0};
    // The inputs are copied before `*out` is written, so an `out` that overlaps `a` or `c` cannot
    // spoil the remembered points.
    std::memcpy(&lastA, a, sizeof lastA);
    std::memcpy(&lastC, c, sizeof lastC);
    lastResult = result;
    answered = true;
  }
  *out = result;
  return 0;
}

// --- Geometry, terrain, airports ----------------------------------------------

double FRAME_CALL HostGetGroundElevation(const Position* where) {
  ENTER(HostGetGroundElevation);
  return where != nullptr ? h.world.GroundFeet(*where) : 0.0;
}

// A runway end's heading points out of the runway at that end; the heading
// to take off or land from that end is its reciprocal, in [0, 2 pi).
double FRAME_CALL HostConvertHeading(float radians) {
  ENTER(HostConvertHeading);
  // Half a turn is added and the sum wrapped: an end pointing out at 270 degrees (4.712) gives
  // 7.854, which wraps to 1.571, or 90 degrees.
  return world::NormalizeRadians(double(radians) + world::kTwoPi / 2.0);
}

double FRAME_CALL HostNormalizeAngle(float radians) {
  ENTER(HostNormalizeAngle);
  return world::NormalizeRadians(radians);
}

double FRAME_CALL HostGetDistance(const Position* a, const Position* b) {
  ENTER(HostGetDistance);
  return a != nullptr && b != nullptr ? world::SlantDistanceFeet(*a, *b) : 0.0;
}

// Compares the horizontal distance, where HostGetDistance gives the slant one, so the two can
// disagree for points at different altitudes. A null point answers 0, the same as too far.
int FRAME_CALL HostIsWithinDistance(const Position* a, const Position* b, float distance) {
  ENTER(HostIsWithinDistance);
  return a != nullptr && b != nullptr && world::HorizontalDistanceAtMost(*a, *b, distance) ? 1 : 0;
}

Position FRAME_CALL HostOffsetPosition(const Position* from, const PolarOffset* offset) {
  ENTER(HostOffsetPosition);
  if (from == nullptr || offset == nullptr) return Position{};
  return world::OffsetPosition(*from, *offset);
}

PolarOffset FRAME_CALL HostGetPolarOffset(const Position* from, const Position* to) {
  ENTER(HostGetPolarOffset);
  if (from == nullptr || to == nullptr) return PolarOffset{};
  return world::PolarOffsetBetween(*from, *to);
}

int FRAME_CALL HostGetPositionValue(const Position* where, float* out) {
  ENTER(HostGetPositionValue);
  if (where != nullptr && out != nullptr) *out = h.world.terrain.TileAt(where->x, where->y).positionValue;
  return 0;
}

int FRAME_CALL HostGetNearestAirport(const Position* near, AirportRecord* out, std::int32_t*) {
  ENTER(HostGetNearestAirport);
  // The fault is drawn before the null checks, so a call with null arguments passes the fault site
  // too.
  const bool faulted = Faulted(h, FaultSite::kNearestAirport, "HostGetNearestAirport");
  if (near == nullptr || out == nullptr || faulted) return 0;
  // A 0 leaves `*out` untouched. No radius is passed, so an airport more than the default 100
  // nautical miles away counts as none.
  return h.world.airports.FillNearest(*near, out) ? 1 : 0;
}

// --- Weather and time -------------------------------------------------------------

int FRAME_CALL HostGetWeather(WeatherRecord* out) {
  ENTER(HostGetWeather);
  if (out != nullptr) *out = h.world.weather;
  return 0;
}

int FRAME_CALL HostSetWeather(const WeatherRecord* weather) {
  ENTER(HostSetWeather);
  if (weather != nullptr) TRACE_CALL(h, "SetWeather %d", int(weather->surfaceTemperature));
  if (weather == nullptr) return 0;
  // The whole record is replaced, so a plug-in that wants to change one value must start from what
  // HostGetWeather gave it.
  h.world.weather = *weather;
  h.world.weatherSet = true;
  // The world keeps just the latest weather; the ledger gains an entry for each change, with its
  // frame and simulated time, even when the values are the same as before.
  h.ledger.weatherChanges.push_back(WeatherChange{h.ledger.frame, h.ledger.simSeconds, *weather});
  return 0;
}

CalendarDate FRAME_CALL HostGetDate() {
  ENTER(HostGetDate);
  return h.world.clock.date;
}

int FRAME_CALL HostSetDate(CalendarDate date) {
  ENTER(HostSetDate);
  TRACE_CALL(h, "SetDate %d %d %d", int(date.month), int(date.day), int(date.year));
  h.world.clock.date = date;
  return 0;
}

TimeOfDay FRAME_CALL HostGetTimeOfDay() {
  ENTER(HostGetTimeOfDay);
  return h.world.clock.TimeOfDay();
}

int FRAME_CALL HostSetTimeOfDay(TimeOfDay time) {
  ENTER(HostSetTimeOfDay);
  TRACE_CALL(h, "SetTimeOfDay %d %d %d", int(time.hour), int(time.minute), int(time.second));
  // The trace above shows the values as given; the clock then wraps those out of range, so
  // 25:00:00 reads back as 01:00:00.
  h.world.clock.SetTimeOfDay(time);
  return 0;
}

double FRAME_CALL HostGetFrameTime() {
  ENTER(HostGetFrameTime);
  return h.FrameSeconds();
}

}  // namespace host::implementation
