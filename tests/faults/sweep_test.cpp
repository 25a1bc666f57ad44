// Every failure the host can inject, at every call where a plug-in meets it.
// For each of the four libraries and each fault site, call n fails, once or
// from then on, for n = 1, 2, ... until a run no longer makes n calls there.
// Each run is a fresh host in a fresh copy of the host folder with a fresh
// load of the library, flying one short scripted session that reaches every
// call site of that library. In every run the plug-in must not crash, must
// break no rule the host checks, must give back all the memory and objects
// it took, and must show what its failure handling promises, judged against
// the same session flown without a fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/tags.h"
#include "host/faults.h"
#include "host/host.h"
#include "host/pilot/user_pilot.h"
#include "tests/support/host_fixture.h"

namespace {

using host::FaultMode;
using host::FaultSite;
using namespace frame::tag;

constexpr FaultSite kSites[] = {FaultSite::kOpenStream, FaultSite::kCreateWorldObject, FaultSite::kNearestAirport,
                                FaultSite::kOpenWindow, FaultSite::kAllocateMemory,    FaultSite::kWriteFile};
constexpr FaultMode kModes[] = {FaultMode::kOnce, FaultMode::kFromThenOn};

// No session of these plug-ins comes near this many calls at one site; a
// sweep that gets there has found a plug-in that calls without end.
constexpr long kMostCalls = 1000;

struct Fault {
  FaultSite site = FaultSite::kOpenStream;
  long call = 0;  // 0: no fault
  FaultMode mode = FaultMode::kOnce;

  // Whether call k at `at` was one of the failing ones.
  bool Failed(FaultSite at, long k) const {
    return call != 0 && at == site && (k == call || (mode == FaultMode::kFromThenOn && k > call));
  }
};

// --- The run's name where a crash can still print it ------------------------

char gRunName[192] = "(the plain session)";

extern "C" void NoteCrash(int signal) {
  static const char prefix[] = "\ncrashed in fault sweep run: ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, gRunName, std::strlen(gRunName));
  (void)!write(STDERR_FILENO, "\n", 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void NoteCrashes() {
  for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, NoteCrash);
#ifdef SIGBUS
  std::signal(SIGBUS, NoteCrash);
#endif
}

std::string RunName(const char* library, const Fault& fault) {
  if (fault.call == 0) return std::string(library) + ", no fault";
  return std::string(library) + ", " + host::FaultSiteName(fault.site) + " call " + std::to_string(fault.call) + ", " +
         host::FaultModeName(fault.mode);
}

// --- One run ------------------------------------------------------------------

// What every run must leave, whatever failed.
struct Ledger {
  std::vector<std::string> breaches;
  std::size_t memoryLeft = 0;
  std::size_t objectsLeft = 0;
  long calls[host::kFaultSiteCount] = {};
  long failures = 0;
};

template <class Seen>
struct Run {
  Ledger ledger;
  Seen seen;
};

template <class Seen>
using Session = Seen (*)(host::Host&);

// A fresh host folder, host and load; the session; the unload.
template <class Seen>
Run<Seen> Fly(const char* library, Session<Seen> session, const Fault& fault) {
  std::snprintf(gRunName, sizeof gRunName, "%s", RunName(library, fault).c_str());
  testing_support::ScratchFolder folder;
  std::filesystem::copy(std::filesystem::path(GLIDING_SOURCE_DIR) / "addon", folder.Path(),
                        std::filesystem::copy_options::recursive);
  Run<Seen> run;
  host::Host h(folder.Path().string());
  if (fault.call != 0) h.faults.Arm(fault.site, fault.call, fault.mode);
  std::string error;
  if (h.Load(testing_support::PluginPath(library), &error) == nullptr) {
    ADD_FAILURE() << error;
    return run;
  }
  h.Start();
  run.seen = session(h);
  h.Unload();
  run.ledger.breaches = h.ledger.breaches;
  run.ledger.memoryLeft = h.memory.Outstanding();
  run.ledger.objectsLeft = h.world.objects.CreatedCount();
  for (FaultSite site : kSites) {
    run.ledger.calls[int(site)] = h.faults.Calls(site);
    run.ledger.failures += h.faults.Failures(site);
  }
  return run;
}

void ExpectClean(const Ledger& ledger) {
  for (const std::string& breach : ledger.breaches) ADD_FAILURE() << "breach: " << breach;
  EXPECT_EQ(ledger.memoryLeft, 0u) << "blocks of host memory left after the unload";
  EXPECT_EQ(ledger.objectsLeft, 0u) << "world objects left after the unload";
}

// `expect(plain, faulted, fault)` judges what a faulted run showed.
template <class Seen>
using Expectation = void (*)(const Seen& plain, const Seen& seen, const Fault& fault);

// `expectPlain(plain)` makes sure the session reaches what the sweep judges.
template <class Seen>
void Sweep(const char* library, Session<Seen> session, void (*expectPlain)(const Seen&), Expectation<Seen> expect) {
  NoteCrashes();
  const Run<Seen> plain = Fly(library, session, Fault{});
  {
    SCOPED_TRACE(RunName(library, Fault{}));
    ExpectClean(plain.ledger);
    expectPlain(plain.seen);
    if (::testing::Test::HasFailure()) return;
  }
  int runs = 1;
  for (FaultSite site : kSites) {
    for (FaultMode mode : kModes) {
      for (long n = 1;; ++n) {
        const Fault fault{site, n, mode};
        SCOPED_TRACE(RunName(library, fault));
        const Run<Seen> run = Fly(library, session, fault);
        ++runs;
        ExpectClean(run.ledger);
        expect(plain.seen, run.seen, fault);
        if (run.ledger.calls[int(site)] < n) {
          EXPECT_EQ(run.ledger.failures, 0);
          break;
        }
        EXPECT_GE(run.ledger.failures, 1);
        if (n == kMostCalls) {
          ADD_FAILURE() << "still calling after " << n << " calls";
          break;
        }
      }
    }
  }
  std::snprintf(gRunName, sizeof gRunName, "(between runs)");
  ::testing::Test::RecordProperty("runs", runs);
}

// --- thermara -----------------------------------------------------------------

struct ThermaraSeen {
  std::vector<std::string> markerModels;  // after the set-up, in creation order
  std::size_t markersShown = 0;           // given the option that shows them
  std::size_t filesLeft = 0;              // in data/ after the set-up
  std::vector<std::string> texts;         // every thermal text, in order
  double climb = 0.0;                     // of the user's aircraft over the session
};

// Time slices while the instance lives; each sends at least the zero text.
constexpr std::size_t kThermaraSlices = 301;

// Lift anywhere a thermal is placed: every area is of a code and value that
// places an active one.
ThermaraSeen FlyThermara(host::Host& h) {
  ThermaraSeen seen;
  h.world.terrain.SetDefaultTile(host::world::Tile{61, 40000.0f, 0.0});
  host::world::WorldObject& user = h.world.objects.User();
  user.position = frame::Position{1050.0, 1050.0, 3000.0};  // the middle of tile (17, 17)

  host::Instance* instance = h.CreateInstance(subs, thra);
  for (const auto& [id, object] : h.world.objects.All()) {
    if (object->isUser) continue;
    seen.markerModels.push_back(object->model);
    if (object->option == 2048) ++seen.markersShown;
  }
  for (const auto& entry : std::filesystem::directory_iterator("data")) {
    if (entry.path().filename() != ".keep") ++seen.filesLeft;
  }

  // Areas are measured from where the last lift pass saw the user: one frame
  // to be seen, then a new tile whose areas place three thermals on the row
  // of tiles south of it, and into the middle one of those.
  h.Step(1.0 / 30.0);
  user.position = frame::Position{990.0, 1050.0, 3000.0};
  h.Step(1.0 / 30.0);
  user.position = frame::Position{930.0, 1050.0, 3000.0};
  for (std::size_t frame = 2; frame < kThermaraSlices; ++frame) h.Step(1.0 / 30.0);
  seen.climb = user.position.altitude - 3000.0;
  h.DestroyInstance(instance);
  for (int frame = 0; frame < 10; ++frame) h.Step(1.0 / 30.0);
  for (const host::GaugeMessage& message : h.ledger.messages) seen.texts.push_back(message.text);
  return seen;
}

// The plain markers without those whose object or file failed: marker m makes
// call m + 1 at both sites.
std::vector<std::string> MarkersLeft(const std::vector<std::string>& plain, const Fault& fault) {
  std::vector<std::string> left;
  for (std::size_t m = 0; m < plain.size(); ++m) {
    if (!fault.Failed(FaultSite::kCreateWorldObject, long(m) + 1) && !fault.Failed(FaultSite::kWriteFile, long(m) + 1))
      left.push_back(plain[m]);
  }
  return left;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t i = 0;
  for (const std::string& item : whole) {
    if (i < part.size() && part[i] == item) ++i;
  }
  return i == part.size();
}

void ExpectThermaraPlain(const ThermaraSeen& plain) {
  EXPECT_EQ(plain.markerModels.size(), 6u);  // two names, three thermals
  EXPECT_GT(plain.climb, 0.0);
}

void ExpectThermara(const ThermaraSeen& plain, const ThermaraSeen& seen, const Fault& fault) {
  EXPECT_EQ(seen.filesLeft, 0u);
  EXPECT_EQ(seen.markersShown, seen.markerModels.size());
  if (fault.Failed(FaultSite::kOpenStream, 1)) {
    // Defaults kept: no ceiling, so every thermal stays inactive, and no names.
    EXPECT_TRUE(seen.markerModels.empty());
    EXPECT_EQ(seen.climb, 0.0);
    EXPECT_EQ(seen.texts, std::vector<std::string>(kThermaraSlices, "0 0 0 0 0 0"));
    return;
  }
  // Thermals and lift do not depend on markers or their memory.
  EXPECT_EQ(seen.texts, plain.texts);
  EXPECT_EQ(seen.climb, plain.climb);
  if (fault.site == FaultSite::kAllocateMemory) {
    EXPECT_TRUE(IsSubsequence(seen.markerModels, plain.markerModels)) << "markers made up from lost memory";
  } else {
    EXPECT_EQ(seen.markerModels, MarkersLeft(plain.markerModels, fault));
  }
}

TEST(FaultSweep, Thermara) { Sweep<ThermaraSeen>("thermara", FlyThermara, ExpectThermaraPlain, ExpectThermara); }

// --- towlane ------------------------------------------------------------------

constexpr double kField = 500.0;
constexpr double kFrame = 1.0 / 30.0;
// Two airfields far apart, each a runway running north from its reference.
const frame::Position kFieldA{1000.0, 1000.0, kField};
const frame::Position kFieldB{2000.0, 1000.0, kField};

struct TowlaneSeen {
  bool windowOpened = false;   // at the first choice of the menu item
  bool windowOnRetry = false;  // at the second, when the first opened none
  // Where the tow aircraft stood after each of the two builds, if it exists.
  std::optional<frame::Position> built[2];
  bool towed = false;  // the tow aircraft reached its tow speed
};

void BuildAirfields(host::Host& h) {
  h.world.terrain.SetDefaultTile(host::world::Tile{0, 0.0f, kField});
  for (const frame::Position& at : {kFieldA, kFieldB}) {
    // End 1 at the south, pointing out southward; end 2 at the north.
    h.world.airports.Add(host::world::Airport{
        at.x == kFieldA.x ? "FLDA" : "FLDB",
        {host::world::RunwayDefinition{1, {180.0f, at}, {0.0f, frame::Position{at.x + 50.0, at.y, kField}}}}});
  }
}

void PutUserBehind(host::Host& h, const frame::Position& field) {
  host::world::WorldObject& user = h.world.objects.User();
  user.title = "Glider";
  user.size = 0.2;
  user.restHeightFeet = 2.0;
  user.position = frame::Position{field.x - 2.0, field.y, kField + 2.0};
  user.orientation = frame::Orientation{0.0, 0.0, 0.0};
  user.speedKnots = 0.0;
}

std::optional<frame::Position> TowAircraft(host::Host& h) {
  const host::world::WorldObject* tug = h.world.objects.FindByName("GLD1");
  return tug ? std::optional<frame::Position>(tug->position) : std::nullopt;
}

TowlaneSeen FlyTowlane(host::Host& h) {
  TowlaneSeen seen;
  BuildAirfields(h);
  PutUserBehind(h, kFieldA);
  host::pilot::UserPilot pilot(h.world);
  auto fly = [&](int frames, const std::function<bool()>& done) {
    for (int i = 0; i < frames && !done(); ++i) {
      pilot.Fly();
      h.Step(kFrame);
    }
  };
  host::Instance* instance = h.CreateInstance(subs, mtwl);

  // The window from the menu; when none opened, the menu once more.
  h.ChooseMenuItem("Plugins", "Towlane");
  seen.windowOpened = h.windows.IsOpen(twln);
  if (!seen.windowOpened) {
    h.ChooseMenuItem("Plugins", "Towlane");
    seen.windowOnRetry = h.windows.IsOpen(twln);
  }
  h.ClickControl(twln, sbtn);
  h.Step(kFrame);  // builds at field A
  seen.built[0] = TowAircraft(h);

  // Over at field B, the reset builds anew with a new lookup.
  PutUserBehind(h, kFieldB);
  h.Reset();
  h.Step(kFrame);
  seen.built[1] = TowAircraft(h);
  h.ClickControl(twln, lbtn);  // started -> on

  // The aerotow, the release, the circuit and the landing roll.
  h.PressCommand(atch);
  pilot.KeepStationBehind("GLD1");
  fly(90 * 30, [&] {
    const host::world::WorldObject* tug = h.world.objects.FindByName("GLD1");
    return tug && tug->position.altitude > kField + 300.0;
  });
  if (const host::world::WorldObject* tug = h.world.objects.FindByName("GLD1")) seen.towed = tug->speedKnots >= 110.0;
  h.PressCommand(dtch);
  pilot.Glide();
  fly(10 * 60 * 30, [&] { return !TowAircraft(h).has_value(); });

  // Stop from the window.
  h.ChooseMenuItem("Plugins", "Towlane");
  h.ClickControl(twln, lbtn);
  h.Step(kFrame);
  h.DestroyInstance(instance);
  return seen;
}

// The tow aircraft stands at the reference of the last airfield a lookup
// found; before any lookup succeeded, at the zero reference.
frame::Position ExpectedStand(const Fault& fault, int build) {
  for (int b = build; b >= 0; --b) {
    if (!fault.Failed(FaultSite::kNearestAirport, b + 1)) return b == 0 ? kFieldA : kFieldB;
  }
  return frame::Position{0.0, 0.0, kField};
}

void ExpectTowlanePlain(const TowlaneSeen& plain) {
  EXPECT_TRUE(plain.windowOpened);
  EXPECT_TRUE(plain.built[0] && plain.built[1]);
  EXPECT_TRUE(plain.towed);
}

void ExpectTowlane(const TowlaneSeen&, const TowlaneSeen& seen, const Fault& fault) {
  // Opening a window needs no memory, lookup or object: the menu works unless
  // the window itself fails.
  EXPECT_EQ(seen.windowOpened, !fault.Failed(FaultSite::kOpenWindow, 1));
  if (!seen.windowOpened) {
    EXPECT_EQ(seen.windowOnRetry, !fault.Failed(FaultSite::kOpenWindow, 2)) << "the menu did not work again";
    if (!seen.windowOnRetry) {
      EXPECT_FALSE(seen.built[0] || seen.built[1]) << "built with no window to start it";
      return;
    }
  }
  if (fault.site == FaultSite::kAllocateMemory) return;  // no table, no glider, and on it goes

  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(testing::Message() << "build " << b + 1);
    if (fault.Failed(FaultSite::kCreateWorldObject, b + 1)) {
      EXPECT_FALSE(seen.built[b]) << "a tow aircraft whose object failed";
      continue;
    }
    ASSERT_TRUE(seen.built[b]);
    const frame::Position stand = ExpectedStand(fault, b);
    EXPECT_EQ(seen.built[b]->x, stand.x);
    EXPECT_EQ(seen.built[b]->y, stand.y);
  }
  // A tow aircraft with an object on the field the user stands at tows.
  const frame::Position stand = ExpectedStand(fault, 1);
  if (stand.x == kFieldB.x && stand.y == kFieldB.y) {
    EXPECT_EQ(seen.towed, seen.built[1].has_value());
  }
}

TEST(FaultSweep, Towlane) { Sweep<TowlaneSeen>("towlane", FlyTowlane, ExpectTowlanePlain, ExpectTowlane); }

// --- nimbra -------------------------------------------------------------------

struct NimbraSeen {
  std::size_t weatherChanges = 0;
  std::size_t messagesShown = 0;
};

// Past the first variation of the shipped ten-minute period.
NimbraSeen FlyNimbra(host::Host& h) {
  host::Instance* instance = h.CreateInstance(subs, nmbr);
  for (int frame = 0; frame < 320; ++frame) h.Step(2.0);
  h.DestroyInstance(instance);
  return NimbraSeen{h.ledger.weatherChanges.size(), h.ledger.shownMessages.size()};
}

void ExpectNimbraPlain(const NimbraSeen& plain) {
  EXPECT_EQ(plain.weatherChanges, 2u);  // the set-up's weather and one variation
  EXPECT_EQ(plain.messagesShown, 1u);
}

void ExpectNimbra(const NimbraSeen& plain, const NimbraSeen& seen, const Fault& fault) {
  if (fault.Failed(FaultSite::kAllocateMemory, 1)) {
    // An instance with nowhere to keep its set-up flag is left alone.
    EXPECT_EQ(seen.weatherChanges, 0u);
    EXPECT_EQ(seen.messagesShown, 0u);
    return;
  }
  EXPECT_EQ(seen.weatherChanges, plain.weatherChanges);
  EXPECT_EQ(seen.messagesShown, plain.messagesShown);
}

TEST(FaultSweep, Nimbra) { Sweep<NimbraSeen>("nimbra", FlyNimbra, ExpectNimbraPlain, ExpectNimbra); }

// --- vexilo -------------------------------------------------------------------

struct VexiloSeen {
  std::vector<double> needle;
};

// A steady climb: the needle follows it one unit a frame.
VexiloSeen FlyVexilo(host::Host& h) {
  host::world::WorldObject& user = h.world.objects.User();
  user.title = "Glider";
  user.position = frame::Position{1000.0, 1000.0, 3000.0};
  host::Instance* instance = h.CreateInstance(subs, vxlo, {{frame::tag::user, "Glider"}});
  for (int frame = 0; frame < 200; ++frame) {
    user.position.altitude += 0.5;
    h.Step(1.0 / 30.0);
  }
  h.DestroyInstance(instance);
  VexiloSeen seen;
  for (const host::GaugeMessage& message : h.ledger.messages) seen.needle.push_back(message.real);
  return seen;
}

void ExpectVexiloPlain(const VexiloSeen& plain) { EXPECT_FALSE(plain.needle.empty()); }

// The name needs no host memory: without it the needle still reaches the gauge.
void ExpectVexilo(const VexiloSeen& plain, const VexiloSeen& seen, const Fault&) {
  EXPECT_EQ(seen.needle, plain.needle);
}

TEST(FaultSweep, Vexilo) { Sweep<VexiloSeen>("vexilo", FlyVexilo, ExpectVexiloPlain, ExpectVexilo); }

}  // namespace
