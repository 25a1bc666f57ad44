/*
 * Loads plug-in libraries into a host, drives them call by call and turns the breaches the host
 * notes into findings. The driving methods share a pattern: Doing stores the coming call in the
 * progress record, the call runs, and Look passes breaches not seen before to Record. The
 * constructor hooks GuardedInit into the host before it loads anything, so DLLInit writes into
 * guarded buffers. Instances made through Create are kept in live_, which Frame slices and End
 * empties; those of CreateAllAsTheHost stay with the host. The calls for single instances go to
 * the first library and need one loaded.
 */
#include "tools/simhost/validate/session.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "frame/callbacks.h"
#include "tools/simhost/flight/calendar.h"
#include "tools/simhost/flight/world_builder.h"

namespace simhost::validate {

// The total goes on counting when the texts stop: after 60 breaches it is 60, with 50 texts kept.
// Whether a test failed is therefore read from the total.
void Findings::Add(std::string text) {
  ++total;
  if (first.size() < kKept) first.push_back(std::move(text));
}

namespace {

// Where Doing and Frame write; null until ReportProgressIn is called, and never freed here.
Progress* gProgress = nullptr;

}  // namespace

void ReportProgressIn(Progress* progress) { gProgress = progress; }

namespace {

using frame::InstanceRecord;
using frame::Tag;
using namespace frame::tag;

// Fills the callback table with this before DLLInit, and guards it and the
// info record on either side with it, so any byte DLLInit writes there shows.
constexpr unsigned char kCanary = 0xa5;
constexpr std::size_t kGuardBytes = 128;
// The host promises an info record of at least 644 bytes; past them is an overrun.
constexpr std::size_t kInfoBytes = sizeof(frame::InfoRecord);
// The room behind the record in which an overrun shows.
constexpr std::size_t kInfoSlack = 256;
constexpr std::size_t kEntryBytes = sizeof(void (*)());
constexpr std::size_t kTableBytes = frame::kCallbackTableSlots * kEntryBytes;

bool IsCallbackSlot(int s) {
  return std::any_of(std::begin(frame::kCallbackSlots), std::end(frame::kCallbackSlots),
                     [s](frame::CallbackSlot k) { return static_cast<int>(k) == s; });
}

// The first byte in [from, to) that is not the canary, or -1.
long FirstWritten(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != kCanary) return static_cast<long>(i);
  }
  return -1;
}

// DLLInit with the table and the record in guarded buffers. What it wrote in
// the table's slots goes to the host as if DLLInit had written the host's own
// table (a slot left alone stays null); writes outside them are breaches.
int GuardedInit(host::Host& h, host::Plugin& p) {
  // Laid out as guard, slots, guard; the record's buffer has the same guard in front and the slack
  // behind.
  std::vector<unsigned char> table(kGuardBytes + kTableBytes + kGuardBytes, kCanary);
  std::vector<unsigned char> info(kGuardBytes + kInfoBytes + kInfoSlack, kCanary);
  unsigned char* tableStart = table.data() + kGuardBytes;
  unsigned char* infoStart = info.data() + kGuardBytes;
  // The record itself comes cleared, as the host hands it: texts a plug-in
  // leaves alone read empty.
  std::memset(infoStart, 0, kInfoBytes);
  // The library gets pointers to the middle of the buffers, so writes a little before or behind
  // still land in memory this function owns and can examine.
  const int answer =
      h.Call(p, p.init, static_cast<void*>(tableStart), static_cast<void*>(infoStart), p.referenceNumber);

  char text[200];
  auto breach = [&](const char* what, long at) {
    std::snprintf(text, sizeof text, "DLLInit wrote %s (byte %ld from its start)", what, at);
    h.ledger.Breach(std::filesystem::path(p.path).filename().string() + ": " + text);
  };
  if (long at = FirstWritten(table, 0, kGuardBytes); at >= 0) {
    // Taking off the guard makes the offset relative to the table: index 127 in the buffer is
    // reported as byte -1, the one just before it.
    breach("before the callback table", at - static_cast<long>(kGuardBytes));
  }
  if (long at = FirstWritten(table, kGuardBytes + kTableBytes, table.size()); at >= 0) {
    breach("past the end of the callback table", at - static_cast<long>(kGuardBytes));
  }
  if (long at = FirstWritten(info, 0, kGuardBytes); at >= 0) {
    breach("before the info record", at - static_cast<long>(kGuardBytes));
  }
  if (long at = FirstWritten(info, kGuardBytes + kInfoBytes, info.size()); at >= 0) {
    breach("past the 644 bytes of the info record", at - static_cast<long>(kGuardBytes));
  }

  const std::vector<unsigned char> untouched(kEntryBytes, kCanary);
  for (int s = 0; s < frame::kCallbackTableSlots; ++s) {
    const unsigned char* slot = tableStart + static_cast<std::size_t>(s) * kEntryBytes;
    void (*entry)() = nullptr;
    // One byte unlike the canary is enough to count as written. A written null differs in every
    // byte, which sets it apart from a slot left alone.
    const bool written = std::memcmp(slot, untouched.data(), kEntryBytes) != 0;
    if (written) std::memcpy(&entry, slot, kEntryBytes);
    // The host names a stray non-null slot itself. A null written anywhere
    // would pass unseen in a cleared table, yet a slot a plug-in does not fill
    // must keep what the host put there.
    if (written && entry == nullptr) {
      std::snprintf(text, sizeof text, "DLLInit wrote a null into callback slot %d (byte 0x%x)%s", s, s * 4,
                    IsCallbackSlot(s) ? "" : ", which belongs to no callback");
      h.ledger.Breach(std::filesystem::path(p.path).filename().string() + ": " + text);
    }
    // The buffers end with this function, so each slot is copied over; one left alone becomes null
    // here.
    p.callbackTable[static_cast<std::size_t>(s)] = entry;
  }

  // Copied before the texts are checked, so that the repair below is made in the host's copy.
  std::memcpy(&p.info, infoStart, kInfoBytes);
  static constexpr std::array<const char*, 5> kTexts = {"display name", "maker text", "author text", "version text",
                                                        "contact text"};
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    // Each text has 128 bytes, so the third starts at byte 256. The record came cleared, so a NUL
    // is missing only where DLLInit filled all 128.
    const unsigned char* field = infoStart + 128 * i;
    if (std::memchr(field, 0, 128) == nullptr) {
      std::snprintf(text, sizeof text, "DLLInit left the %s of the info record without its terminating NUL", kTexts[i]);
      h.ledger.Breach(std::filesystem::path(p.path).filename().string() + ": " + text);
      // Names the host prints come from the record; keep them readable.
      p.info.displayName[127] = '\0';
    }
  }
  return answer;
}

}  // namespace

// Keeps the second between 1000000000 and 1099999999: seed 123456789 gives 1023456789. Seeds that
// differ by a multiple of 100000000 share a second.
std::uint32_t CalendarFor(std::uint32_t seed) { return 1000000000u + seed % 100000000u; }

const std::vector<std::pair<frame::Tag, std::string>>& OddParameters() {
  // Built at the first call and kept, so the returned reference stays good.
  static const std::vector<std::pair<frame::Tag, std::string>> kOdd = {
      {user, ""},
      {user, std::string(300, 'W')},
      {user, "two\nlines"},
      {user, "\xff\xfe\x01 bytes"},
      {user, "Glider"},
      {0, "nothing"},
      {0xffffffffu, "all ones"},
      {frame::MakeTag("zzzz"), "unknown"},
  };
  return kOdd;
}

// Keeps references to the setup and the findings, so both must outlive the session.
Session::Session(const TestSetup& setup, Findings& findings, std::uint32_t calendarSecond)
    : setup_(setup), findings_(findings), host_(setup.hostFolder.string()) {
  flight::FixCalendar(calendarSecond);
  flight::BuildWorld(*setup.world, host_.world);
  // Has to be set before the first Load, which is to run DLLInit through it. The captured pointer
  // stays right because a session cannot be copied.
  host_.initCall = [this](host::Plugin& p) { return GuardedInit(host_, p); };
  if (setup.callbackBudgetSeconds > 0.0) host_.callBudget.Enable(setup.callbackBudgetSeconds);
  // For the validator's own tests: a failure of the host's, not a plug-in's.
  if (const char* frame = std::getenv("SIMHOST_VALIDATE_HOST_FAILS_AT_FRAME")) hostFailsAt_ = std::atol(frame);
  for (const std::string& path : setup.pluginPaths) {
    std::string error;
    Doing("loading");
    host::Plugin* plugin = host_.Load(path, &error);
    // Looks before the null check, so the breaches of a failed load come ahead of the finding that
    // it failed.
    Look("loading (DLLGetSDKVersion, DLLInitPrivate, DLLInit)");
    if (plugin == nullptr) {
      findings_.Add("cannot load: " + error);
      // Leaves plugins_ shorter than the list of paths, which is what makes Loaded() false: if the
      // second of three fails, it holds one.
      return;
    }
    plugins_.push_back(plugin);
  }
}

void Session::Doing(const char* what) {
  // Unwinding from a failure, the progress keeps where it struck.
  if (gProgress == nullptr || std::uncaught_exceptions() > 0) return;
  gProgress->frame = host_.ledger.frame;
  // Cut to fit the record, with its terminating NUL, when the text is too long.
  std::snprintf(gProgress->doing, sizeof gProgress->doing, "%s", what);
}

// Adds the breaches from seen_ onward, so none is reported twice: with three noted and two seen,
// only the third is added. The host's list must not be cleared while a session runs, since seen_
// is an index into it.
void Session::Record(const char* when) {
  auto& breaches = host_.ledger.breaches;
  for (std::size_t i = seen_; i < breaches.size(); ++i) {
    findings_.Add("frame " + std::to_string(host_.ledger.frame) + ", " + when + ": " + breaches[i]);
  }
  seen_ = breaches.size();
}

void Session::Start() {
  Doing("the start-up callbacks");
  host_.Start();
  Look("DLLOnStartup, DLLOnMenuSetup, DLLOnInitialize");
}

std::vector<Pair> Session::RequestsOf(const host::Plugin& plugin) {
  std::vector<Pair> pairs;
  for (const frame::TypePair& r : plugin.registered) {
    pairs.push_back({r.kind, r.type});
    // The pair under view stays in the list as well, so one such registration is asked for twice.
    if (r.kind == view) pairs.push_back({wind, r.type});
  }
  return pairs;
}

void Session::CreateAllAsTheHost() {
  for (host::Plugin* plugin : plugins_) {
    for (const Pair& pair : RequestsOf(*plugin)) {
      Doing("the host creating an instance");
      host_.RequestInstance(*plugin, pair.kind, pair.type, {{user, setup_.world->user.title}});
      Look("creating %s %s", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
    }
  }
}

// Returns null when the library has no such callback, makes no instance or hands back a foreign
// record, so callers must check before they use the result.
InstanceRecord* Session::Create(Pair pair) {
  host::Plugin& p = Plugin();
  if (!p.callbacks.onCreateInstance) return nullptr;
  InstanceRecord* record = nullptr;
  Doing("DLLOnCreateInstance");
  host_.Call(p, p.callbacks.onCreateInstance, pair.kind, pair.type, &record);
  if (record != nullptr && !host_.IsLiveRecord(record)) {
    host_.ledger.Breach(p.Name() + ": DLLOnCreateInstance handed back a record HostNewInstanceRecord did not give it");
    // Dropping the record keeps it out of live_ and away from the later callbacks.
    record = nullptr;
  }
  if (record != nullptr) live_.push_back(record);
  Look("DLLOnCreateInstance %s %s", frame::TextOf(pair.kind).chars, frame::TextOf(pair.type).chars);
  return record;
}

void Session::StartInstance(InstanceRecord* record) {
  host::Plugin& p = Plugin();
  Doing("DLLOnInstanceStart");
  if (p.callbacks.onInstanceStart) host_.Call(p, p.callbacks.onInstanceStart, record);
  Look("DLLOnInstanceStart");
}

void Session::Parameter(InstanceRecord* record, Tag parameter, const std::string& text) {
  Parameter(Plugin(), record, parameter, text);
}

// Passes the text as the host's stream would: opened on a local record, read by the callback and
// closed before the record goes out of scope. A library without the callback gets no stream at
// all.
void Session::Parameter(host::Plugin& p, InstanceRecord* record, Tag parameter, const std::string& text) {
  if (!p.callbacks.onReadParameter) return;
  frame::StreamRecord stream{};
  std::snprintf(stream.path, sizeof stream.path, "parameter %s", frame::TextOf(parameter).chars);
  std::snprintf(stream.mode, sizeof stream.mode, "rt");
  // The value stands in quotes in the stream, so Glider is read as "Glider"; the count given to
  // Look leaves the quotes out.
  host_.streams.OpenText(&stream, '"' + text + '"');
  Doing("DLLOnReadParameter");
  host_.Call(p, p.callbacks.onReadParameter, record, &stream, parameter);
  host_.streams.Close(&stream);
  Look("DLLOnReadParameter %s (%zu characters)", frame::TextOf(parameter).chars, text.size());
}

void Session::Slice(InstanceRecord* record, double seconds) {
  host::Plugin& p = Plugin();
  Doing("DLLOnTimeSlice");
  if (p.callbacks.onTimeSlice) host_.Call(p, p.callbacks.onTimeSlice, record, static_cast<float>(seconds));
  Look("DLLOnTimeSlice of %g s", seconds);
}

void Session::Destroy(InstanceRecord* record) {
  host::Plugin& p = Plugin();
  // Taken out before the call, so the loop in End comes to its end even if the library has no
  // destroy callback, and a call that throws is not made again for this record.
  live_.erase(std::remove(live_.begin(), live_.end(), record), live_.end());
  Doing("DLLOnDestroyInstance");
  if (p.callbacks.onDestroyInstance) host_.Call(p, p.callbacks.onDestroyInstance, record);
  Look("DLLOnDestroyInstance");
}

void Session::Frame(double seconds) {
  Doing("a frame: area events, time slices, DLLOnFrame");
  // Doing has just stored the host's count of finished steps; one more names the frame now
  // running, so a crash in Step after 41 frames is reported as frame 42.
  if (gProgress != nullptr) ++gProgress->frame;  // the host counts it as it steps
  // Thrown after the count has moved on, so the record names the failing frame; while the
  // exception unwinds, Doing leaves it as it is.
  if (gProgress != nullptr && gProgress->frame == hostFailsAt_) throw std::runtime_error("the failure asked for by the test hook");
  host_.Step(seconds);
  Look("a frame of %g s", seconds);
  // Slice must leave live_ unchanged, since this loop is walking it.
  for (InstanceRecord* record : live_) Slice(record, seconds);
  flight::SetCalendarElapsed(host_.ledger.simSeconds);
  // Long runs keep nothing they do not look at.
  host_.ledger.messages.clear();
  // The breaches are not among the lists cleared here, because seen_ counts into them.
  host_.ledger.statusTexts.clear();
  host_.ledger.shownMessages.clear();
  host_.ledger.reportedCommands.clear();
  host_.ledger.weatherChanges.clear();
}

// Each list is a copy made when its loop begins. Windows opened by the commands and menu choices
// are therefore clicked too, and a click that closes a window does not upset the loop.
void Session::UseEverything() {
  for (const Tag command : Commands()) PressCommand(command);
  for (const auto& [menu, item] : MenuItems()) Choose(menu, item);
  for (const auto& [window, control] : Controls()) Click(window, control);
}

// Compares reference numbers, so the lists below leave out what belongs to an owner other than
// this session's libraries.
bool Session::Owns(int referenceNumber) const {
  return std::any_of(plugins_.begin(), plugins_.end(),
                     [referenceNumber](const host::Plugin* p) { return p->referenceNumber == referenceNumber; });
}

std::vector<Tag> Session::Commands() const {
  std::vector<Tag> commands;
  for (const auto& [command, defined] : host_.keys.All()) {
    if (Owns(defined.owner)) commands.push_back(command);
  }
  return commands;
}

std::vector<std::pair<std::string, std::string>> Session::MenuItems() const {
  std::vector<std::pair<std::string, std::string>> items;
  for (const host::ui::Menu& menu : host_.menus.All()) {
    if (!Owns(menu.owner)) continue;
    for (const host::ui::MenuItem& item : menu.items) items.emplace_back(menu.title, item.text);
  }
  return items;
}

std::vector<std::pair<Tag, Tag>> Session::Controls() const {
  std::vector<std::pair<Tag, Tag>> controls;
  for (const auto& [tag, window] : host_.windows.All()) {
    if (!Owns(window.owner)) continue;
    // A window without controls adds nothing.
    for (const host::ui::WindowControl& c : window.definition.controls) controls.emplace_back(tag, c.tag);
  }
  return controls;
}

void Session::PressCommand(Tag command) {
  Doing("a key press of one of its commands");
  host_.PressCommand(command);
  Look("pressing the key of command %s", frame::TextOf(command).chars);
}

void Session::Choose(const std::string& menu, const std::string& item) {
  Doing("a choice from its menu");
  host_.ChooseMenuItem(menu, item);
  Look("choosing \"%s\" in \"%s\"", item.c_str(), menu.c_str());
}

void Session::Click(Tag window, Tag control) {
  Doing("a click in its window");
  host_.ClickControl(window, control);
  Look("clicking %s in window %s", frame::TextOf(control).chars, frame::TextOf(window).chars);
}

void Session::End() {
  if (ended_) return;
  // Set before the work, so the destructor does not repeat an End that was called by hand or
  // stopped halfway.
  ended_ = true;
  // Destroy goes through the first library, which a failed load may not have left. The newest
  // instance is destroyed first.
  if (!plugins_.empty()) {
    while (!live_.empty()) Destroy(live_.back());
  }
  Doing("unloading: DLLOnDestroyInstance, DLLKill");
  // Runs after a failed load too, so libraries loaded before the failure are also unloaded.
  host_.Unload();
  Look("unloading (DLLOnDestroyInstance, DLLKill)");
}

}  // namespace simhost::validate
