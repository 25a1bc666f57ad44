// The aerotow under every fault: its window and the window's file, the two
// airport lookups, the tow aircraft's object and its file, and its memory.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "frame/tags.h"
#include "host/pilot/user_pilot.h"
#include "tests/faults/sweep.h"

namespace {

using namespace fault_sweep;
using namespace frame::tag;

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
// found; before any lookup succeeded, at the zero reference. Each build looks
// up once, whatever else fails.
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

// The window's a-th opening fails: at the service or at its file, which
// only an opening the service let through reads.
bool WindowFails(const Fault& fault, long a) {
  return fault.Failed(FaultSite::kOpenWindow, a) || fault.Failed(FaultSite::kReadWindowFile, a);
}

void ExpectTowlane(const TowlaneSeen&, const TowlaneSeen& seen, const Fault& fault) {
  // Opening a window needs no memory, lookup or object: the menu works unless
  // the window itself fails. A failing service leaves the file unread and so
  // moves the file's calls: judged only apart.
  if (!(fault.Touches(FaultSite::kOpenWindow) && fault.Touches(FaultSite::kReadWindowFile))) {
    EXPECT_EQ(seen.windowOpened, !WindowFails(fault, 1));
    if (!seen.windowOpened) {
      EXPECT_EQ(seen.windowOnRetry, !WindowFails(fault, 2)) << "the menu did not work again";
    }
  }
  if (!seen.windowOpened && !seen.windowOnRetry) {
    EXPECT_FALSE(seen.built[0] || seen.built[1]) << "built with no window to start it";
    return;
  }

  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(testing::Message() << "build " << b + 1);
    if (seen.built[b]) {
      const frame::Position stand = ExpectedStand(fault, b);
      EXPECT_EQ(seen.built[b]->x, stand.x);
      EXPECT_EQ(seen.built[b]->y, stand.y);
    }
    // Memory failures move the object calls: judged by what follows below.
    if (fault.IsPair() || fault.Touches(FaultSite::kAllocateMemory)) continue;
    const bool lost =
        fault.Failed(FaultSite::kCreateWorldObject, b + 1) || fault.Failed(FaultSite::kReadObjectFile, b + 1);
    EXPECT_EQ(seen.built[b].has_value(), !lost) << (lost ? "a tow aircraft whose object failed" : "no tow aircraft");
  }
  // A tow aircraft on the field the user stands at tows; one that could not
  // (no pilot to fly it) must not be there, holding the user's speed.
  const frame::Position stand = ExpectedStand(fault, 1);
  if (stand.x == kFieldB.x && stand.y == kFieldB.y) {
    EXPECT_EQ(seen.towed, seen.built[1].has_value()) << "a tow aircraft that stands still on tow";
  }
}

const Subject<TowlaneSeen> kTowlane{
    "towlane",
    FlyTowlane,
    ExpectTowlanePlain,
    ExpectTowlane,
    {FaultSite::kOpenWindow, FaultSite::kReadWindowFile, FaultSite::kNearestAirport, FaultSite::kAllocateMemory,
     FaultSite::kCreateWorldObject, FaultSite::kReadObjectFile},
};

TEST(FaultSweep, Towlane) { SweepSingle(kTowlane); }
TEST(FaultPairSweep, Towlane) { SweepPairs(kTowlane); }

}  // namespace
