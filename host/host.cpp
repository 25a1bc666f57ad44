/*
 * Carries plug-ins from loading through their frames to unloading, and passes menu, key and window
 * input to their callbacks. Load puts each plug-in into plugins_, and callbacks go out in that
 * load order. An Instance ties a plug-in to a record whose memory records_ owns, so instances go
 * before their records. CallerScope keeps the stack of running plug-ins in callers_; when the
 * outermost scope ends, events queued by Defer are run. A plug-in that breaks a rule is written to
 * the ledger and the host carries on.
 */
#include "host/host.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "host/services.h"

namespace host {
Host::Host(const std::string& hostFolder) : folder_(hostFolder) {
  // Checked before anything is changed: a refused second host leaves the working folder and the
  // first host's current_ alone, since no destructor runs for a constructor that throws.
  if (current_ != nullptr) throw std::logic_error("only one host may exist at a time");
  previousFolder_ = std::filesystem::current_path();
  std::filesystem::create_directories(hostFolder);
  std::filesystem::current_path(hostFolder);
  // Set last, so that a folder that cannot be created or entered does not leave current_ pointing
  // at a host that was never built.
  current_ = this;
}

Host::~Host() {
  // Run as an exception unwinds too, when running out of memory is what
  // stopped the host: then the libraries not yet unloaded stay as they are,
  // none of their code run again, for the process's end to clear.
  try {
    Unload();
  } catch (...) {
  }
  // Cleared only after Unload, whose calls into plug-ins may still need a current host for their
  // services.
  current_ = nullptr;
  // The error_code form keeps a failed move back from throwing out of the destructor, which would
  // end the process.
  std::error_code ignored;
  std::filesystem::current_path(previousFolder_, ignored);
}

const char* Host::CallerEntry() const { return callers_.empty() ? nullptr : EntryName(*callers_.back(), callerEntry_); }

void Host::NoCurrentHost() { throw std::logic_error("a host service was called with no host"); }

// Scopes nest when a plug-in's call leads to another callback. The entry in progress is saved in
// outerEntry_ and put back by the destructor, so callerEntry_ belongs to callers_.back() at each
// depth.
Host::CallerScope::CallerScope(Host& host, Plugin& plugin, void (*entry)())
    : host_(host), plugin_(plugin), entry_(entry), outerEntry_(host.callerEntry_) {
  host_.callerEntry_ = entry;
  // A nested callback's time is already its outermost caller's.
  if (host_.callers_.empty() && host_.timeMeter.Enabled()) host_.timeMeter.Enter(&plugin);
  if (host_.callers_.empty() && host_.callBudget.Enabled()) start_ = host_.callBudget.Start();
  host_.callers_.push_back(&plugin);
}

// Popping comes first, so an empty callers_ means this was the outermost call. Its budget and time
// are settled before the deferred events run, which keeps their cost off this call.
Host::CallerScope::~CallerScope() {
  host_.callers_.pop_back();
  host_.callerEntry_ = outerEntry_;
  if (host_.callers_.empty() && host_.callBudget.Enabled()) CheckBudget();
  if (host_.callers_.empty()) {
    // Deferred events are callbacks of their own and meter themselves.
    if (host_.timeMeter.Enabled()) host_.timeMeter.Leave();
    meter::HostCode hostCode;
    host_.DrainDeferred();
  }
}

// The first outermost call of each entry is let off; calledOnce remembers it with one bit per
// entry. Index 3 gives bit 8: the first call finds it clear, sets it and returns, and a later one
// over budget is a breach. An unknown entry has index below 0 and bit 0, so it counts as first
// each time and is not reported.
void Host::CallerScope::CheckBudget() {
  const std::int64_t took = host_.callBudget.Over(start_);
  const int index = EntryIndex(plugin_, entry_);
  const std::uint32_t bit = index < 0 ? 0 : 1u << index;
  const bool first = (plugin_.calledOnce & bit) == 0;
  plugin_.calledOnce |= bit;
  if (took == 0 || first) return;
  host_.ledger.Breach(plugin_.Name() + ": " + host_.callBudget.BreachText(EntryName(plugin_, entry_), took));
}

void Host::ExceptionLeft(Plugin& plugin, void (*entry)(), const char* what) {
  ledger.Breach(plugin.Name() + ": " + EntryName(plugin, entry) + " let an exception out of the plug-in (" + what +
                ")");
}

// Null, with the reason in *error when given, comes back only when the library cannot be opened.
// Wrong answers in the handshake after that are breaches, and the plug-in stays loaded.
Plugin* Host::Load(const std::string& libraryPath, std::string* error) {
  // A relative path means the folder the host was started from, not the
  // host's folder it has since moved into; a bare name is the loader's search.
  std::string path = libraryPath;
  if (path.find('/') != std::string::npos && std::filesystem::path(path).is_relative()) {
    path = (previousFolder_ / path).string();
  }
  std::string openError;
  std::unique_ptr<Plugin> opened = OpenPlugin(path, &openError);
  if (!opened) {
    if (error != nullptr) *error = openError;
    return nullptr;
  }
  // Refers to the Plugin itself, not to the unique_ptr, so it stays good when ownership moves into
  // plugins_.
  Plugin& p = *opened;
  p.referenceNumber = nextReference_++;
  plugins_.push_back(std::move(opened));

  const int version = Call(p, p.getSdkVersion);
  if (version != frame::kSdkVersion) {
    ledger.Breach(p.Name() + ": DLLGetSDKVersion answered " + std::to_string(version) + ", not 200");
  }

  // The table handed over is wiped right after: a plug-in must have copied it.
  {
    // A copy, so that wiping it leaves the host's own service table whole.
    std::vector<frame::ServiceEntry> transient(ServiceTable(), ServiceTable() + frame::kServiceCount);
    const int answered = Call(p, p.initPrivate, static_cast<const void*>(transient.data()), p.referenceNumber);
    if (answered != p.referenceNumber) {
      ledger.Breach(p.Name() + ": DLLInitPrivate returned " + std::to_string(answered) + ", not the reference number");
    }
    std::fill(transient.begin(), transient.end(), nullptr);
  }
  if (Call(p, p.getReferenceNumber) != p.referenceNumber) {
    ledger.Breach(p.Name() + ": DLLGetReferenceNumber does not answer the number DLLInitPrivate gave");
  }

  // Slots start null, so whatever is set afterwards was written during initialisation.
  p.callbackTable.fill(nullptr);
  // Register accepts types only while this is set, so it brackets the init call tightly. initCall,
  // when set, is run in place of the direct call.
  initialising_ = &p;
  const int initialised = initCall ? initCall(p)
                                   : Call(p, p.init, static_cast<void*>(p.callbackTable.data()),
                                          static_cast<void*>(&p.info), p.referenceNumber);
  initialising_ = nullptr;
  p.initialised = true;
  timeMeter.Track(&p, std::filesystem::path(p.path).stem().string());
  if (initialised != 1) ledger.Breach(p.Name() + ": DLLInit returned " + std::to_string(initialised) + ", not 1");
  for (int stray : ReadCallbackTable(p)) {
    // The byte offset is the slot times 4: slot 5 is reported as byte 0x14. A long plug-in name
    // cuts the text at 159 characters.
    char text[160];
    std::snprintf(text, sizeof text, "%s: DLLInit wrote callback slot %d (byte 0x%x), which belongs to no callback",
                  p.Name().c_str(), stray, stray * 4);
    ledger.Breach(text);
  }
  return &p;
}

// A refused registration adds nothing and is seen only in the ledger. A pair registered twice is
// stored twice, which is harmless because CreateInstance stops at the first match.
void Host::Register(int registrationHandle, frame::Tag kind, frame::Tag type) {
  Plugin* caller = Caller();
  // The caller must be the very plug-in being initialised; another one called back meanwhile is
  // refused too.
  if (initialising_ == nullptr || caller != initialising_) {
    ledger.Breach((caller ? caller->Name() : std::string("?")) + ": HostRegisterType called outside DLLInit");
    return;
  }
  if (registrationHandle != initialising_->referenceNumber) {
    ledger.Breach(caller->Name() + ": HostRegisterType with a registration handle DLLInit did not receive");
    return;
  }
  initialising_->registered.push_back(frame::TypePair{kind, type});
}

// Three separate passes, so that each plug-in has had its onStartup before the first onMenuSetup,
// and all menus are set up before the first onInitialize.
void Host::Start() {
  for (auto& p : plugins_) {
    if (p->callbacks.onStartup) Call(*p, p->callbacks.onStartup);
  }
  for (auto& p : plugins_) {
    if (p->callbacks.onMenuSetup) Call(*p, p->callbacks.onMenuSetup);
  }
  for (auto& p : plugins_) {
    if (p->callbacks.onInitialize) Call(*p, p->callbacks.onInitialize);
  }
}

// The first plug-in in load order that registered the pair decides; if it yields no instance,
// later ones are not asked.
Instance* Host::CreateInstance(frame::Tag kind, frame::Tag type, const Parameters& parameters) {
  for (auto& p : plugins_) {
    for (const frame::TypePair& pair : p->registered) {
      if (pair.kind == kind && pair.type == type) return RequestInstance(*p, kind, type, parameters);
    }
  }
  return nullptr;
}

Instance* Host::RequestInstance(Plugin& plugin, frame::Tag kind, frame::Tag type, const Parameters& parameters) {
  if (!plugin.callbacks.onCreateInstance) return nullptr;
  frame::InstanceRecord* record = nullptr;
  Call(plugin, plugin.callbacks.onCreateInstance, kind, type, &record);
  if (record == nullptr) return nullptr;
  // The pointer is looked up, not followed, so even a made-up address is caught here. A record
  // issued to another plug-in is refused as well.
  auto owned = records_.find(record);
  if (owned == records_.end() || owned->second.first != plugin.referenceNumber) {
    ledger.Breach(plugin.Name() + ": DLLOnCreateInstance handed back a record HostNewInstanceRecord did not give it");
    return nullptr;
  }
  instances_.push_back(std::make_unique<Instance>(Instance{&plugin, kind, type, record}));
  Instance* instance = instances_.back().get();

  if (plugin.callbacks.onInstanceStart) Call(plugin, plugin.callbacks.onInstanceStart, record);
  for (const auto& [parameter, text] : parameters) {
    if (!plugin.callbacks.onReadParameter) break;
    frame::StreamRecord stream{};
    // Only a label: OpenText supplies the content, and no file of this name is opened.
    std::snprintf(stream.path, sizeof stream.path, "parameter %s", frame::TextOf(parameter).chars);
    std::snprintf(stream.mode, sizeof stream.mode, "rt");
    // The whole text is the parameter's one item, blanks and all.
    streams.OpenText(&stream, '"' + text + '"');
    Call(plugin, plugin.callbacks.onReadParameter, record, &stream, parameter);
    // The stream table is keyed by the address of this local record, so the entry must go before
    // the record does.
    streams.Close(&stream);
  }
  return instance;
}

// Matches by address before following the pointer, so null or an instance already destroyed is
// ignored. The plug-in is told while its record is still alive; the record is freed last.
void Host::DestroyInstance(Instance* instance) {
  auto it = std::find_if(instances_.begin(), instances_.end(), [&](auto& i) { return i.get() == instance; });
  if (it == instances_.end()) return;
  // Taken out now because erasing the entry frees the instance.
  Plugin& plugin = *instance->plugin;
  frame::InstanceRecord* record = instance->record;
  if (plugin.callbacks.onDestroyInstance) Call(plugin, plugin.callbacks.onDestroyInstance, record);
  instances_.erase(it);
  ReleaseRecord(record);
}

void Host::Unload() {
  while (!instances_.empty()) DestroyInstance(instances_.back().get());
  // Tags are gathered first, so closing windows cannot disturb the walk over windows.All().
  std::vector<frame::Tag> open;
  for (const auto& [tag, window] : windows.All()) open.push_back(tag);
  for (frame::Tag tag : open) CloseWindowByUser(tag);

  for (auto& p : plugins_) {
    // One an earlier Unload closed before it ran out of memory.
    if (p->library == nullptr) continue;
    Call(*p, p->kill);
    // Counted after DLLKill, the plug-in's last chance to give things back.
    const std::size_t blocks = memory.OutstandingFor(p->referenceNumber);
    const std::size_t objects = world.objects.CreatedBy(p->referenceNumber);
    timeMeter.Untrack(p.get());
    // Closed before the breaches are put in words, which allocates.
    ClosePlugin(*p);
    if (blocks != 0) {
      ledger.Breach(p->Name() + ": left " + std::to_string(blocks) + " block(s) of host memory after DLLKill");
    }
    if (objects != 0) {
      ledger.Breach(p->Name() + ": left " + std::to_string(objects) + " world object(s) after DLLKill");
    }
  }
  plugins_.clear();
  records_.clear();
}

// A step of 0 seconds still counts a frame and runs the callbacks, but the status line and
// simSeconds stand still. The world moves first, so callbacks see the new positions.
void Host::Step(double seconds) {
  ++ledger.frame;
  timeMeter.BeginFrame();
  frameSeconds_ = seconds;
  world.Advance(seconds);
  if (seconds > 0.0) {
    statusLine.Advance(seconds);
    ledger.simSeconds += seconds;
  }

  const frame::Position& user = world.objects.User().position;
  const world::TileKey tile = world.terrain.KeyAt(user.x, user.y);
  // userTile_ is empty at first, so the first step reports; after that only a change of tile does.
  if (!userTile_ || !(*userTile_ == tile)) {
    userTile_ = tile;
    ReportAreasAroundUser();
  }

  // Instances may come and go inside a time slice; walk by index.
  for (std::size_t i = 0; i < instances_.size(); ++i) {
    // The size is read afresh each turn, so an instance added during a time slice gets its own
    // slice in this same frame.
    Instance& instance = *instances_[i];
    if (instance.plugin->callbacks.onTimeSlice) {
      Call(*instance.plugin, instance.plugin->callbacks.onTimeSlice, instance.record, static_cast<float>(seconds));
    }
  }
  for (auto& p : plugins_) {
    if (p->callbacks.onFrame) Call(*p, p->callbacks.onFrame);
  }
  timeMeter.EndFrame();
}

// Reports the user's tile and its eight neighbours, row by row, to each plug-in with an
// onAreaEvent.
void Host::ReportAreasAroundUser() {
  const frame::Position& user = world.objects.User().position;
  const world::TileKey centre = world.terrain.KeyAt(user.x, user.y);
  for (int row = -1; row <= 1; ++row) {
    for (int column = -1; column <= 1; ++column) {
      // Added in 64 bits so the sum cannot wrap: row 2147483647 plus 1 gives 2147483648, which the
      // range check skips.
      const std::int64_t r = std::int64_t(centre.row) + row, c = std::int64_t(centre.column) + column;
      if (r < INT32_MIN || r > INT32_MAX || c < INT32_MIN || c > INT32_MAX) continue;  // beyond the last tile
      const world::TileKey key{std::int32_t(r), std::int32_t(c)};
      const auto [a, b] = world.terrain.Corners(key);
      const int code = world.terrain.TileAt(key).areaCode;
      for (auto& p : plugins_) {
        if (p->callbacks.onAreaEvent) Call(*p, p->callbacks.onAreaEvent, &a, &b, code);
      }
    }
  }
}

// The first plug-in to answer 1 takes the key and later ones never see it; other answers pass it
// on.
bool Host::PressKey(std::int32_t key, std::int32_t modifiers) {
  for (auto& p : plugins_) {
    if (p->callbacks.onKey && Call(*p, p->callbacks.onKey, int(key), int(modifiers)) == 1) return true;
  }
  return false;
}

// False both when the command has no key and when no plug-in takes the key.
bool Host::PressCommand(frame::Tag command) {
  const std::optional<ui::KeyBinding> binding = keys.BindingOf(command);
  return binding && PressKey(binding->key, binding->modifiers);
}

bool Host::ChooseMenuItem(std::string_view menuTitle, std::string_view itemText) {
  ui::Menu* menu = menus.FindByTitle(menuTitle);
  if (menu == nullptr) return false;
  for (const ui::MenuItem& item : menu->items) {
    if (item.text != itemText) continue;
    Plugin* owner = PluginByReference(menu->owner);
    if (owner == nullptr) return false;
    DeliverInterfaceEvent(*owner, menu->bar, menu->tag, frame::tag::slct, item.tag);
    // Leaves at once, because the callback may have changed the menu being walked. True means the
    // item was found and its owner loaded, not that the plug-in acted on it.
    return true;
  }
  return false;
}

bool Host::ClickControl(frame::Tag window, frame::Tag control) {
  const ui::OpenWindow* open = windows.Find(window);
  if (open == nullptr) return false;
  const auto& controls = open->definition.controls;
  if (std::none_of(controls.begin(), controls.end(), [&](const ui::WindowControl& c) { return c.tag == control; })) {
    return false;
  }
  Plugin* owner = PluginByReference(open->owner);
  if (owner == nullptr) return false;
  DeliverInterfaceEvent(*owner, window, control, kControlClicked, 0);
  return true;
}

bool Host::CloseWindow(frame::Tag window, bool deferEvent) {
  const ui::OpenWindow* open = windows.Find(window);
  if (open == nullptr) return false;
  // Copied before windows.Close, after which `open` may no longer be used. The event holds the
  // owner's number instead of a pointer, so one that runs after the plug-in is gone finds no owner
  // and does nothing.
  const int ownerReference = open->owner;
  frame::InstanceRecord* record = open->record;
  windows.Close(window);
  ReleaseRecord(record);
  auto notify = [this, ownerReference, window] {
    if (Plugin* owner = PluginByReference(ownerReference))
      DeliverInterfaceEvent(*owner, window, 0, frame::tag::clos, 0);
  };
  if (deferEvent) {
    Defer(notify);
  } else {
    notify();
  }
  return true;
}

void Host::Reset() {
  for (auto& p : plugins_) {
    if (p->callbacks.onReset) Call(*p, p->callbacks.onReset);
  }
}

Plugin* Host::PluginByReference(int referenceNumber) {
  for (auto& p : plugins_) {
    if (p->referenceNumber == referenceNumber) return p.get();
  }
  return nullptr;
}

frame::InstanceRecord* Host::NewInstanceRecord(Plugin& owner) {
  auto record = std::make_unique<frame::InstanceRecord>();
  frame::InstanceRecord* pointer = record.get();
  // The owner's number is stored beside the record for RequestInstance to compare.
  records_[pointer] = {owner.referenceNumber, std::move(record)};
  return pointer;
}

// Erasing frees the record; a pointer not in the map, null included, is a no-op.
void Host::ReleaseRecord(frame::InstanceRecord* record) { records_.erase(record); }

void Host::Defer(std::function<void()> event) { deferred_.push_back(std::move(event)); }

// An event calls into a plug-in, and the end of that call leads back here. draining_ makes the
// inner call return, so events run one after another in the order queued, and those added
// meanwhile are picked up by the same loop.
void Host::DrainDeferred() {
  if (draining_) return;
  draining_ = true;
  while (!deferred_.empty()) {
    // Taken off the queue before it runs, so the event may defer others freely.
    std::function<void()> event = std::move(deferred_.front());
    deferred_.pop_front();
    event();
  }
  draining_ = false;
}

// A plug-in without onInterfaceEvent simply misses the event; the callers above are not told.
void Host::DeliverInterfaceEvent(Plugin& plugin, frame::Tag window, frame::Tag control, frame::Tag event,
                                 frame::Tag item) {
  if (plugin.callbacks.onInterfaceEvent) {
    Call(plugin, plugin.callbacks.onInterfaceEvent, 0, window, control, event, item);
  }
}

}  // namespace host
