// The services behind the table. Each one finds the host, counts the call,
// refuses what it can see is wrong with a breach in words a plug-in developer
// can act on, and otherwise does its work on the world or the interface.
#include "host/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "frame/platform.h"
#include "host/alloc_meter.h"
#include "host/files/input_file.h"
#include "host/files/model_files.h"
#include "host/files/object_definition.h"
#include "host/host.h"
#include "host/ui/window_definition.h"
#include "host/world/geometry.h"

namespace host {
namespace {

using namespace frame;

// Longest text the host takes from a plug-in's string argument.
constexpr std::size_t kMaxTextBytes = 4096;

std::string TextArgument(const char* text, std::size_t limit = kMaxTextBytes) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, limit));
}

std::string CallerName(Host& h) {
  Plugin* caller = h.Caller();
  return caller ? caller->Name() : std::string("(no plug-in)");
}

int CallerReference(Host& h) {
  Plugin* caller = h.Caller();
  return caller ? caller->referenceNumber : 0;
}

[[gnu::noinline, gnu::cold]] void CalledOutsideCallback(Host& h, const char* name) {
  h.ledger.Breach(std::string(name) + " called outside a callback");
}

// Opens a service: host code from here on, counted and checked. Inline, its
// breach out of line: every call of every service passes here.
inline Host& Enter(int slotNumber, const char* name) {
  Host& h = Host::Current();
  ++h.ledger.serviceCalls[static_cast<std::size_t>(slotNumber)];
  if (h.Caller() == nullptr) [[unlikely]] CalledOutsideCallback(h, name);
  return h;
}

#define ENTER(name)                                     \
  meter::HostCode hostCode_;                            \
  Host& h = Enter(slot::name, #name);                   \
  const CallBudget::InService inService_(h.callBudget); \
  (void)h

// One line of the call trace, formatted only while the host traces; its
// arguments are not even worked out otherwise (texts copied, say).
#define TRACE_CALL(h, ...) \
  do {                     \
    if ((h).ledger.tracing) [[unlikely]] \
      TraceCall(h, __VA_ARGS__); \
  } while (false)

[[gnu::format(printf, 2, 3), gnu::noinline]] void TraceCall(Host& h, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  h.ledger.Trace(line);
}

void Refuse(Host& h, const char* service, const std::string& why) {
  h.ledger.Breach(CallerName(h) + ": " + service + " " + why);
}

[[gnu::noinline, gnu::cold]] void RefuseHandle(Host& h, const char* service) {
  Refuse(h, service, "with a handle that names no object");
}

world::WorldObject* ObjectOf(Host& h, const ObjectHandle* handle, const char* service) {
  world::WorldObject* object = h.world.objects.Find(handle);
  if (object == nullptr) [[unlikely]] RefuseHandle(h, service);
  return object;
}

bool Finite(const Position& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.altitude); }

// Asked before the host reads a file for plug-in code: how the read is to
// fail, counted at `site`.
files::ReadFaultQuery ReadFaultAt(Host& h, FaultSite site) {
  return [&h, site] {
    if (h.Caller() == nullptr || !h.faults.Fail(site)) return files::ReadFault::kNone;
    h.ledger.Trace(std::string("reading for ") + FaultSiteName(site) + " fails as planned");
    switch (h.faults.Kind(site)) {
      case FaultKind::kIoError:
        return files::ReadFault::kIoError;
      case FaultKind::kIsFolder:
        return files::ReadFault::kIsFolder;
      case FaultKind::kShortRead:
        return files::ReadFault::kShort;
    }
    return files::ReadFault::kNone;
  };
}

// The text of a file a plug-in named, or nullopt with a note saying why the
// host could not read it.
std::optional<std::string> ReadAddOnFile(Host& h, const std::string& hostPath, FaultSite site) {
  files::InputFile file = files::ReadInputFile(ResolveHostPath(hostPath), files::kInputFileLimit, ReadFaultAt(h, site));
  if (!file.text) h.ledger.Note(hostPath + ": " + file.problem);
  return std::move(file.text);
}

void NoteMalformed(Host& h, const std::string& hostPath, const files::DefinitionProblem& problem) {
  h.ledger.Note(hostPath + ": " + files::InWords(problem));
}

// Counts a call plug-in code made at a fault site; true when the host's plan
// has it fail.
bool Faulted(Host& h, FaultSite site, const char* service) {
  if (h.Caller() == nullptr || !h.faults.Fail(site)) return false;
  h.ledger.Trace(std::string(service) + " fails as planned");
  return true;
}

void CheckReference(Host& h, int referenceNumber, const char* service) {
  if (referenceNumber != CallerReference(h)) Refuse(h, service, "with a reference number that is not its own");
}

// --- Instances, registration, memory -------------------------------------

InstanceRecord* FRAME_CALL NewInstanceRecord(int referenceNumber) {
  ENTER(HostNewInstanceRecord);
  TRACE_CALL(h, "NewInstanceRecord");
  CheckReference(h, referenceNumber, "HostNewInstanceRecord");
  Plugin* caller = h.Caller();
  return caller ? h.NewInstanceRecord(*caller) : nullptr;
}

int FRAME_CALL RegisterType(int registrationHandle, Tag kind, Tag type) {
  ENTER(HostRegisterType);
  TRACE_CALL(h, "RegisterType %s %s", TextOf(kind).chars, TextOf(type).chars);
  h.Register(registrationHandle, kind, type);
  return 0;
}

void* FRAME_CALL AllocateMemory(int size) {
  ENTER(HostAllocateMemory);
  TRACE_CALL(h, "AllocateMemory %d", size);
  const bool faulted = Faulted(h, FaultSite::kAllocateMemory, "HostAllocateMemory");
  if (size < 0) {
    Refuse(h, "HostAllocateMemory", "with a negative size");
    return nullptr;
  }
  if (faulted) return nullptr;
  return h.memory.Allocate(size, CallerReference(h));
}

int FRAME_CALL FreeMemory(void* memory) {
  ENTER(HostFreeMemory);
  TRACE_CALL(h, "FreeMemory%s", memory == nullptr ? " null" : "");
  if (const std::optional<int> owner = h.memory.OwnerOf(memory); owner && *owner != CallerReference(h)) {
    Refuse(h, "HostFreeMemory", "frees memory given to another plug-in");
  }
  switch (h.memory.Free(memory)) {
    case Memory::FreeResult::DoubleFree:
      Refuse(h, "HostFreeMemory", "frees a block twice");
      break;
    case Memory::FreeResult::Foreign:
      Refuse(h, "HostFreeMemory", "frees memory the host never gave out");
      break;
    case Memory::FreeResult::Freed:
    case Memory::FreeResult::Null:
      break;
  }
  return 0;
}

// --- Messages ---------------------------------------------------------------

int FRAME_CALL SendMessage(const MessageRecord* message) {
  ENTER(HostSendMessage);
  if (message == nullptr) {
    Refuse(h, "HostSendMessage", "with a null record");
    return 0;
  }
  MessageRecord copy;
  std::memcpy(&copy, message, sizeof copy);
  static constexpr std::uint8_t kZeros[sizeof copy.zero32] = {};
  static_assert(sizeof copy.zero12 <= sizeof kZeros);
  const bool clear = std::memcmp(copy.zero12, kZeros, sizeof copy.zero12) == 0 &&
                     std::memcmp(copy.zero32, kZeros, sizeof copy.zero32) == 0;
  if (!clear) Refuse(h, "HostSendMessage", "with bytes set outside the id, sender, kind and value");
  GaugeMessage gauge{h.ledger.frame, h.ledger.simSeconds, copy.sender, copy.kind, 0.0, {}};
  if (copy.id != tag::setd) {
    Refuse(h, "HostSendMessage", "with a message id other than setd");
  } else if (copy.kind == tag::real) {
    gauge.real = copy.value.real;
  } else if (copy.kind == tag::cptr) {
    if (copy.value.text == nullptr) Refuse(h, "HostSendMessage", "with a null text pointer");
    gauge.text = h.ledger.SpareText();
    if (copy.value.text != nullptr) gauge.text.assign(copy.value.text, strnlen(copy.value.text, kMaxTextBytes));
  } else {
    Refuse(h, "HostSendMessage", "with a data kind other than real or cptr");
  }
  if (copy.kind == tag::real) {
    TRACE_CALL(h, "SendMessage %s real %g", TextOf(copy.sender).chars, gauge.real);
  } else {
    TRACE_CALL(h, "SendMessage %s cptr %s", TextOf(copy.sender).chars, gauge.text.c_str());
  }
  h.ledger.messages.push_back(std::move(gauge));
  return 0;
}

// --- Streams ----------------------------------------------------------------

int FRAME_CALL OpenStream(StreamRecord* stream) {
  ENTER(HostOpenStream);
  const bool faulted = Faulted(h, FaultSite::kOpenStream, "HostOpenStream");
  if (stream == nullptr || faulted) return 0;
  std::string problem;
  const bool open = h.streams.Open(stream, &problem, ReadFaultAt(h, FaultSite::kReadStream));
  if (!problem.empty()) h.ledger.Note(TextArgument(stream->path, sizeof stream->path) + ": " + problem);
  h.ledger.Trace(std::string("OpenStream ") + TextArgument(stream->path, sizeof stream->path) +
                 (open ? "" : " (not open)"));
  return open ? 1 : 0;
}

int FRAME_CALL CloseStream(StreamRecord* stream) {
  ENTER(HostCloseStream);
  return h.streams.Close(stream) ? 1 : 0;
}

int FRAME_CALL ReadStreamInt(std::int32_t* out, StreamRecord* stream) {
  ENTER(HostReadStreamInt);
  return out != nullptr && h.streams.ReadInt(stream, out) ? 1 : 0;
}

int FRAME_CALL ReadStreamFloat(float* out, StreamRecord* stream) {
  ENTER(HostReadStreamFloat);
  return out != nullptr && h.streams.ReadFloat(stream, out) ? 1 : 0;
}

int FRAME_CALL ReadStreamDouble(double* out, StreamRecord* stream) {
  ENTER(HostReadStreamDouble);
  return out != nullptr && h.streams.ReadDouble(stream, out) ? 1 : 0;
}

int FRAME_CALL ReadStreamString(char* out, int size, StreamRecord* stream) {
  ENTER(HostReadStreamString);
  return out != nullptr && h.streams.ReadText(stream, out, size) ? 1 : 0;
}

// --- World objects ------------------------------------------------------------

ObjectRecord* FRAME_CALL CreateWorldObject(const char* fileName, int referenceNumber) {
  ENTER(HostCreateWorldObject);
  const bool faulted = Faulted(h, FaultSite::kCreateWorldObject, "HostCreateWorldObject");
  CheckReference(h, referenceNumber, "HostCreateWorldObject");
  if (faulted) return nullptr;
  const std::string file = TextArgument(fileName, 260);
  const std::optional<std::string> text = ReadAddOnFile(h, file, FaultSite::kReadObjectFile);
  files::DefinitionProblem problem;
  std::optional<files::ObjectDefinition> definition =
      text ? files::ParseObjectDefinition(*text, &problem) : std::optional<files::ObjectDefinition>();
  if (!definition) {
    if (text) NoteMalformed(h, file, problem);
    h.ledger.Trace("CreateWorldObject " + file + (text ? " (malformed)" : " (unreadable)"));
    return nullptr;
  }
  std::string modelNote;
  definition = files::WithModelFile(std::move(*definition), &modelNote, ReadFaultAt(h, FaultSite::kReadModelFile));
  if (!modelNote.empty()) h.ledger.Note(std::move(modelNote));
  world::WorldObject& object = h.world.objects.Create(CallerReference(h));
  object.sourceFile = file;
  object.model = definition->model;
  object.title = definition->model;
  object.size = definition->size.value_or(0.0);
  object.restHeightFeet = definition->restHeight.value_or(0.0);
  object.position = h.world.OnOrAboveGround(object, Position{0.0, 0.0, 0.0});
  h.ledger.Trace("CreateWorldObject " + file + " -> " + object.model);
  return object.record.get();
}

int FRAME_CALL DestroyWorldObject(ObjectRecord* record) {
  ENTER(HostDestroyWorldObject);
  world::WorldObject* object = h.world.objects.FindByRecord(record);
  if (object == nullptr) {
    Refuse(h, "HostDestroyWorldObject", "with a record that names no object");
    return 0;
  }
  if (object->owner != CallerReference(h)) Refuse(h, "HostDestroyWorldObject", "destroys another plug-in's object");
  if (record->pluginWord != nullptr) Refuse(h, "HostDestroyWorldObject", "with the record's first word not set to 0");
  h.ledger.Trace("DestroyWorldObject " + object->model);
  h.world.objects.Destroy(object->id);
  return 0;
}

int FRAME_CALL ActivateObject(const ObjectHandle* handle) {
  ENTER(HostActivateObject);
  TRACE_CALL(h, "ActivateObject");
  if (world::WorldObject* object = ObjectOf(h, handle, "HostActivateObject")) object->active = true;
  return 0;
}

int FRAME_CALL SetObjectName(const ObjectHandle* handle, const char* name) {
  ENTER(HostSetObjectName);
  TRACE_CALL(h, "SetObjectName %s", TextArgument(name, 256).c_str());
  if (world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectName")) object->name = TextArgument(name, 256);
  return 0;
}

int FRAME_CALL SetObjectLabels(const ObjectHandle* handle, const char* a, const char* b) {
  ENTER(HostSetObjectLabels);
  if (world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectLabels")) {
    object->labelA = TextArgument(a, 256);
    object->labelB = TextArgument(b, 256);
  }
  return 0;
}

int FRAME_CALL SetObjectOption(const ObjectHandle* handle, int value) {
  ENTER(HostSetObjectOption);
  TRACE_CALL(h, "SetObjectOption %d", value);
  if (world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectOption")) object->option = value;
  return 0;
}

int FRAME_CALL GetUserObject(ObjectHandle* out) {
  ENTER(HostGetUserObject);
  if (out != nullptr) *out = h.world.objects.HandleOf(h.world.objects.User());
  return 0;
}

int FRAME_CALL GetObjectPosition(const ObjectHandle* handle, Position* out) {
  ENTER(HostGetObjectPosition);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectPosition");
  if (object != nullptr && out != nullptr) *out = object->position;
  return 0;
}

int FRAME_CALL SetObjectPosition(const ObjectHandle* handle, const Position* position) {
  ENTER(HostSetObjectPosition);
  world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectPosition");
  if (object == nullptr || position == nullptr) return 0;
  if (!Finite(*position)) {
    Refuse(h, "HostSetObjectPosition", "with a coordinate that is not a finite number");
    return 0;
  }
  object->position = h.world.OnOrAboveGround(*object, *position);
  return 0;
}

int FRAME_CALL GetObjectOrientation(const ObjectHandle* handle, Orientation* out) {
  ENTER(HostGetObjectOrientation);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectOrientation");
  if (object != nullptr && out != nullptr) *out = object->orientation;
  return 0;
}

int FRAME_CALL SetObjectOrientation(const ObjectHandle* handle, const Orientation* orientation) {
  ENTER(HostSetObjectOrientation);
  world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectOrientation");
  if (object == nullptr || orientation == nullptr) return 0;
  if (!std::isfinite(orientation->pitch) || !std::isfinite(orientation->heading) || !std::isfinite(orientation->bank)) {
    Refuse(h, "HostSetObjectOrientation", "with an angle that is not a finite number");
    return 0;
  }
  object->orientation = *orientation;
  return 0;
}

int FRAME_CALL SetObjectSpeed(const ObjectHandle* handle, const float* speed) {
  ENTER(HostSetObjectSpeed);
  world::WorldObject* object = ObjectOf(h, handle, "HostSetObjectSpeed");
  if (object == nullptr || speed == nullptr) return 0;
  if (!std::isfinite(*speed)) {
    Refuse(h, "HostSetObjectSpeed", "with a speed that is not a finite number");
    return 0;
  }
  object->speedKnots = *speed;
  object->speedSet = true;
  return 0;
}

int FRAME_CALL GetObjectTitle(const ObjectHandle* handle, char* out, int size) {
  ENTER(HostGetObjectTitle);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectTitle");
  if (object == nullptr || out == nullptr || size <= 0) return 0;
  const std::size_t length = std::min(object->title.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(out, object->title.data(), length);
  out[length] = '\0';
  return 0;
}

int FRAME_CALL GetObjectHeightAboveGround(const ObjectHandle* handle, float* out) {
  ENTER(HostGetObjectHeightAboveGround);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectHeightAboveGround");
  if (object != nullptr && out != nullptr) *out = static_cast<float>(h.world.HeightAboveGroundFeet(*object));
  return 0;
}

int FRAME_CALL GetObjectSize(const ObjectHandle* handle, float* out) {
  ENTER(HostGetObjectSize);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectSize");
  if (object != nullptr && out != nullptr) *out = static_cast<float>(object->size);
  return 0;
}

int FRAME_CALL GetObjectState(const ObjectHandle* handle, std::int32_t* out) {
  ENTER(HostGetObjectState);
  world::WorldObject* object = ObjectOf(h, handle, "HostGetObjectState");
  if (object != nullptr && out != nullptr) *out = h.world.StateOf(*object);
  return 0;
}

int FRAME_CALL GetDistanceToNamedObject(const char* name, const Position* where, float* out) {
  ENTER(HostGetDistanceToNamedObject);
  const std::string_view wanted = name != nullptr ? std::string_view(name, strnlen(name, 256)) : std::string_view();
  world::WorldObject* object = h.world.objects.FindByName(wanted);
  if (object != nullptr && where != nullptr && out != nullptr) {
    *out = static_cast<float>(world::SlantDistanceFeet(object->position, *where));
  }
  return 0;
}

// The orientation that looks from `a` to `c`, both read as positions.
int FRAME_CALL ComputeOrientation(const Triple* a, Orientation* out, const Triple* c) {
  ENTER(HostComputeOrientation);
  if (out == nullptr) return 0;
  Orientation result{};
  if (a != nullptr && c != nullptr) {
    const Position from{a->values[0], a->values[1], a->values[2]};
    const Position to{c->values[0], c->values[1], c->values[2]};
    const PolarOffset offset = world::PolarOffsetBetween(from, to);
    result = Orientation{offset.elevation, offset.bearing, 0.0};
  }
  *out = result;
  return 0;
}

// --- Geometry, terrain, airports ----------------------------------------------

double FRAME_CALL GetGroundElevation(const Position* where) {
  ENTER(HostGetGroundElevation);
  return where != nullptr ? h.world.GroundFeet(*where) : 0.0;
}

// A runway end's heading points out of the runway at that end; the heading
// to take off or land from that end is its reciprocal, in [0, 2 pi).
double FRAME_CALL ConvertHeading(float radians) {
  ENTER(HostConvertHeading);
  return world::NormalizeRadians(double(radians) + world::kTwoPi / 2.0);
}

double FRAME_CALL NormalizeAngle(float radians) {
  ENTER(HostNormalizeAngle);
  return world::NormalizeRadians(radians);
}

double FRAME_CALL GetDistance(const Position* a, const Position* b) {
  ENTER(HostGetDistance);
  return a != nullptr && b != nullptr ? world::SlantDistanceFeet(*a, *b) : 0.0;
}

int FRAME_CALL IsWithinDistance(const Position* a, const Position* b, float distance) {
  ENTER(HostIsWithinDistance);
  return a != nullptr && b != nullptr && world::HorizontalDistanceFeet(*a, *b) <= distance ? 1 : 0;
}

Position FRAME_CALL OffsetPosition(const Position* from, const PolarOffset* offset) {
  ENTER(HostOffsetPosition);
  if (from == nullptr || offset == nullptr) return Position{};
  return world::OffsetPosition(*from, *offset);
}

PolarOffset FRAME_CALL GetPolarOffset(const Position* from, const Position* to) {
  ENTER(HostGetPolarOffset);
  if (from == nullptr || to == nullptr) return PolarOffset{};
  return world::PolarOffsetBetween(*from, *to);
}

int FRAME_CALL GetPositionValue(const Position* where, float* out) {
  ENTER(HostGetPositionValue);
  if (where != nullptr && out != nullptr) *out = h.world.terrain.TileAt(where->x, where->y).positionValue;
  return 0;
}

int FRAME_CALL GetNearestAirport(const Position* near, AirportRecord* out, std::int32_t*) {
  ENTER(HostGetNearestAirport);
  const bool faulted = Faulted(h, FaultSite::kNearestAirport, "HostGetNearestAirport");
  if (near == nullptr || out == nullptr || faulted) return 0;
  return h.world.airports.FillNearest(*near, out) ? 1 : 0;
}

// --- Weather and time -------------------------------------------------------------

int FRAME_CALL GetWeather(WeatherRecord* out) {
  ENTER(HostGetWeather);
  if (out != nullptr) *out = h.world.weather;
  return 0;
}

int FRAME_CALL SetWeather(const WeatherRecord* weather) {
  ENTER(HostSetWeather);
  if (weather != nullptr) TRACE_CALL(h, "SetWeather %d", int(weather->surfaceTemperature));
  if (weather == nullptr) return 0;
  h.world.weather = *weather;
  h.world.weatherSet = true;
  h.ledger.weatherChanges.push_back(WeatherChange{h.ledger.frame, h.ledger.simSeconds, *weather});
  return 0;
}

CalendarDate FRAME_CALL GetDate() {
  ENTER(HostGetDate);
  return h.world.clock.date;
}

int FRAME_CALL SetDate(CalendarDate date) {
  ENTER(HostSetDate);
  TRACE_CALL(h, "SetDate %d %d %d", int(date.month), int(date.day), int(date.year));
  h.world.clock.date = date;
  return 0;
}

TimeOfDay FRAME_CALL GetTimeOfDay() {
  ENTER(HostGetTimeOfDay);
  return h.world.clock.TimeOfDay();
}

int FRAME_CALL SetTimeOfDay(TimeOfDay time) {
  ENTER(HostSetTimeOfDay);
  TRACE_CALL(h, "SetTimeOfDay %d %d %d", int(time.hour), int(time.minute), int(time.second));
  h.world.clock.SetTimeOfDay(time);
  return 0;
}

double FRAME_CALL GetFrameTime() {
  ENTER(HostGetFrameTime);
  return h.FrameSeconds();
}

// --- User interface -----------------------------------------------------------------

int FRAME_CALL ShowStatusText(const char* text, int seconds) {
  ENTER(HostShowStatusText);
  TRACE_CALL(h, "ShowStatusText %d %s", seconds, TextArgument(text, 1024).c_str());
  std::string shown = TextArgument(text, 1024);
  h.ledger.statusTexts.push_back(StatusText{h.ledger.frame, h.ledger.simSeconds, shown, seconds});
  h.statusLine.Show(std::move(shown), seconds);
  return 0;
}

int FRAME_CALL ShowMessage(const char* text) {
  ENTER(HostShowMessage);
  TRACE_CALL(h, "ShowMessage %s", TextArgument(text).c_str());
  h.lastMessage = TextArgument(text);
  h.ledger.shownMessages.push_back(h.lastMessage);
  return 0;
}

int FRAME_CALL GetKeyBinding(Tag command, std::int32_t* key, std::int32_t* modifiers) {
  ENTER(HostGetKeyBinding);
  const ui::KeyBinding binding = h.keys.BindingOf(command).value_or(ui::KeyBinding{});
  if (key != nullptr) *key = binding.key;
  if (modifiers != nullptr) *modifiers = binding.modifiers;
  return 0;
}

int FRAME_CALL AddKeyCommand(Tag command, const char* label, int key, int modifiers) {
  ENTER(HostAddKeyCommand);
  TRACE_CALL(h, "AddKeyCommand %s %s %d %d", TextOf(command).chars, TextArgument(label, 256).c_str(), key, modifiers);
  h.keys.Define(command, TextArgument(label, 256), ui::KeyBinding{key, modifiers}, CallerReference(h));
  return 0;
}

int FRAME_CALL ReportKeyCommand(Tag command) {
  ENTER(HostReportKeyCommand);
  TRACE_CALL(h, "ReportKeyCommand %s", TextOf(command).chars);
  h.ledger.reportedCommands.push_back(command);
  return 0;
}

int FRAME_CALL OpenWindow(Tag window, const char* file, InstanceRecord* record) {
  ENTER(HostOpenWindow);
  const bool faulted = Faulted(h, FaultSite::kOpenWindow, "HostOpenWindow");
  if (h.windows.IsOpen(window)) return 0;
  if (!h.IsLiveRecord(record)) {
    Refuse(h, "HostOpenWindow", "with a record HostNewInstanceRecord did not give");
    return 0;
  }
  if (faulted) return 0;
  const std::string name = TextArgument(file, 260);
  const std::optional<std::string> text = ReadAddOnFile(h, name, FaultSite::kReadWindowFile);
  files::DefinitionProblem problem;
  std::optional<ui::WindowDefinition> definition =
      text ? ui::ParseWindowDefinition(*text, &problem) : std::optional<ui::WindowDefinition>();
  if (!definition) {
    if (text) NoteMalformed(h, name, problem);
    h.ledger.Trace("OpenWindow " + name + (text ? " (malformed)" : " (unreadable)"));
    return 0;
  }
  h.windows.Open(ui::OpenWindow{window, name, std::move(*definition), record, CallerReference(h)});
  TRACE_CALL(h, "OpenWindow %s %s", TextOf(window).chars, name.c_str());
  return 1;
}

int FRAME_CALL CloseWindow(Tag window) {
  ENTER(HostCloseWindow);
  TRACE_CALL(h, "CloseWindow %s", TextOf(window).chars);
  return h.CloseWindow(window, true) ? 1 : 0;
}

int FRAME_CALL IsWindowOpen(Tag window) {
  ENTER(HostIsWindowOpen);
  return h.windows.IsOpen(window) ? 1 : 0;
}

int FRAME_CALL AddMenu(int zero, Tag bar, Tag menu, const char* title) {
  ENTER(HostAddMenu);
  TRACE_CALL(h, "AddMenu %s %s %s", TextOf(bar).chars, TextOf(menu).chars, TextArgument(title, 256).c_str());
  if (zero != 0) Refuse(h, "HostAddMenu", "with a first argument other than 0");
  return h.menus.AddMenu(bar, menu, TextArgument(title, 256), CallerReference(h)) ? 1 : 0;
}

int FRAME_CALL AddMenuItem(int zero, Tag bar, Tag menu, Tag item, const char* text) {
  ENTER(HostAddMenuItem);
  TRACE_CALL(h, "AddMenuItem %s %s %s", TextOf(menu).chars, TextOf(item).chars, TextArgument(text, 256).c_str());
  if (zero != 0) Refuse(h, "HostAddMenuItem", "with a first argument other than 0");
  return h.menus.AddItem(bar, menu, item, TextArgument(text, 256)) ? 1 : 0;
}

int FRAME_CALL CheckMenuItem(int zero, Tag bar, Tag menu, Tag item, int marked) {
  ENTER(HostCheckMenuItem);
  TRACE_CALL(h, "CheckMenuItem %s %s %d", TextOf(menu).chars, TextOf(item).chars, marked);
  if (zero != 0) Refuse(h, "HostCheckMenuItem", "with a first argument other than 0");
  return h.menus.Check(bar, menu, item, marked != 0) ? 1 : 0;
}

#undef ENTER
#undef TRACE_CALL

// --- The table ------------------------------------------------------------------------

// A failure of the host's own inside a service (out of memory, a file system
// error) must not unwind into the plug-in that called: it becomes a note and
// the service gives its failure answer.
void NoteFailure(const char* service, const char* what) noexcept {
  meter::HostCode hostCode;
  try {
    if (Host::HasCurrent()) Host::Current().ledger.Note(std::string(service) + ": " + what);
  } catch (...) {
    // Nothing is left to tell it with.
  }
}

template <int Slot, class Signature>
struct Guarded;

template <int Slot, class Result, class... Args>
struct Guarded<Slot, Result(FRAME_CALL*)(Args...)> {
  template <Result(FRAME_CALL* Service)(Args...)>
  static Result FRAME_CALL Call(Args... args) noexcept {
    try {
      return Service(args...);
    } catch (const std::bad_alloc& failure) {
      // Marked first: the note itself may find no memory.
      if (Host::HasCurrent()) Host::Current().ledger.outOfMemory = true;
      NoteFailure(ServiceName(Slot), failure.what());
    } catch (const std::exception& failure) {
      NoteFailure(ServiceName(Slot), failure.what());
    } catch (...) {
      NoteFailure(ServiceName(Slot), "an unknown exception");
    }
    return Result{};
  }
};

template <int N>
int FRAME_CALL Trap() noexcept {
  meter::HostCode hostCode;
  try {
    Host& h = Host::Current();
    ++h.ledger.serviceCalls[N];
    h.ledger.Breach(CallerName(h) + ": unexpected service " + std::to_string(N));
  } catch (...) {
    // The breach cannot be recorded; the plug-in still gets its answer.
  }
  return 0;
}

template <int... N>
std::array<ServiceEntry, kServiceCount> Traps(std::integer_sequence<int, N...>) {
  return {reinterpret_cast<ServiceEntry>(&Trap<N>)...};
}

template <class Signature>
ServiceEntry Entry(Signature implementation) {
  return reinterpret_cast<ServiceEntry>(implementation);
}

}  // namespace

// The implementations under their service names, for the table above.
namespace implementation {
#define ALIAS(name, function) constexpr auto name = &function;
ALIAS(HostNewInstanceRecord, NewInstanceRecord)
ALIAS(HostCreateWorldObject, CreateWorldObject)
ALIAS(HostDestroyWorldObject, DestroyWorldObject)
ALIAS(HostRegisterType, RegisterType)
ALIAS(HostSendMessage, SendMessage)
ALIAS(HostOpenStream, OpenStream)
ALIAS(HostCloseStream, CloseStream)
ALIAS(HostReadStreamInt, ReadStreamInt)
ALIAS(HostReadStreamFloat, ReadStreamFloat)
ALIAS(HostReadStreamDouble, ReadStreamDouble)
ALIAS(HostReadStreamString, ReadStreamString)
ALIAS(HostGetNearestAirport, GetNearestAirport)
ALIAS(HostGetPositionValue, GetPositionValue)
ALIAS(HostGetUserObject, GetUserObject)
ALIAS(HostGetObjectPosition, GetObjectPosition)
ALIAS(HostSetObjectPosition, SetObjectPosition)
ALIAS(HostGetObjectOrientation, GetObjectOrientation)
ALIAS(HostSetObjectOrientation, SetObjectOrientation)
ALIAS(HostSetObjectSpeed, SetObjectSpeed)
ALIAS(HostGetObjectTitle, GetObjectTitle)
ALIAS(HostSetObjectName, SetObjectName)
ALIAS(HostSetObjectLabels, SetObjectLabels)
ALIAS(HostGetObjectHeightAboveGround, GetObjectHeightAboveGround)
ALIAS(HostGetObjectSize, GetObjectSize)
ALIAS(HostGetObjectState, GetObjectState)
ALIAS(HostActivateObject, ActivateObject)
ALIAS(HostGetGroundElevation, GetGroundElevation)
ALIAS(HostGetWeather, GetWeather)
ALIAS(HostSetWeather, SetWeather)
ALIAS(HostConvertHeading, ConvertHeading)
ALIAS(HostNormalizeAngle, NormalizeAngle)
ALIAS(HostGetDistance, GetDistance)
ALIAS(HostOffsetPosition, OffsetPosition)
ALIAS(HostGetPolarOffset, GetPolarOffset)
ALIAS(HostShowStatusText, ShowStatusText)
ALIAS(HostGetDate, GetDate)
ALIAS(HostSetDate, SetDate)
ALIAS(HostGetTimeOfDay, GetTimeOfDay)
ALIAS(HostSetTimeOfDay, SetTimeOfDay)
ALIAS(HostAllocateMemory, AllocateMemory)
ALIAS(HostFreeMemory, FreeMemory)
ALIAS(HostGetFrameTime, GetFrameTime)
ALIAS(HostComputeOrientation, ComputeOrientation)
ALIAS(HostIsWithinDistance, IsWithinDistance)
ALIAS(HostShowMessage, ShowMessage)
ALIAS(HostGetKeyBinding, GetKeyBinding)
ALIAS(HostAddKeyCommand, AddKeyCommand)
ALIAS(HostReportKeyCommand, ReportKeyCommand)
ALIAS(HostOpenWindow, OpenWindow)
ALIAS(HostCloseWindow, CloseWindow)
ALIAS(HostIsWindowOpen, IsWindowOpen)
ALIAS(HostAddMenu, AddMenu)
ALIAS(HostAddMenuItem, AddMenuItem)
ALIAS(HostCheckMenuItem, CheckMenuItem)
ALIAS(HostGetDistanceToNamedObject, GetDistanceToNamedObject)
ALIAS(HostSetObjectOption, SetObjectOption)
#undef ALIAS
}  // namespace implementation

namespace {
struct Table {
  std::array<ServiceEntry, kServiceCount> entries;
  std::array<const char*, kServiceCount> names{};
  Table() : entries(Traps(std::make_integer_sequence<int, kServiceCount>())) {
    // Each implementation must have exactly the service's signature; each is
    // called through its guard.
#define FRAME_SERVICE_ENTRY(number, name, result, params)                                                     \
  entries[number] =                                                                                           \
      Entry<signature::name>(&Guarded<number, signature::name>::template Call<::host::implementation::name>); \
  names[number] = #name;
    FRAME_SERVICES(FRAME_SERVICE_ENTRY)
#undef FRAME_SERVICE_ENTRY
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}
}  // namespace

const ServiceEntry* ServiceTable() { return TheTable().entries.data(); }

const char* ServiceName(int slotNumber) {
  if (slotNumber < 0 || slotNumber >= kServiceCount) return nullptr;
  return TheTable().names[static_cast<std::size_t>(slotNumber)];
}

}  // namespace host
