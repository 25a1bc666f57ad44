// The thermal field through the host: area events filling the three slots,
// the texts of each time slice, the lift pass, the variation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "host/alloc_meter.h"
#include "tests/thermara/thermara_fixture.h"

namespace thermara_test {
namespace {

class Field : public Thermara {
 protected:
  Field() {
    WriteSettings(kSettings);
    StartInstance();
    PutUser(5000.0, 5000.0, 3000.0);
  }
  // The thermal text of one frame; empty when only the zero text came.
  std::string ThermalText() {
    const std::vector<std::string> texts = Frame(0.0);
    EXPECT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "0 0 0 0 0 0");
    return texts.size() > 1 ? texts[1] : std::string();
  }
};

TEST_F(Field, OnlyTheThirteenAreaCodesAreTaken) {
  const std::set<int> thermalCodes = {61, 123, 125, 131, 138, 139, 147, 151, 176, 180, 183, 184, 191};
  for (int code = -1; code <= 256; ++code) {
    const int taken = Area(10.0, 20.0, 14.0, 28.0, code);
    EXPECT_EQ(taken, thermalCodes.count(code) ? 1 : 0) << code;
    if (!taken) continue;
    EXPECT_EQ(ThermalText(), "12.00 24.00 0 0 0 0 ") << code;
    Area(0.0, 0.0, 0.0, 0.0);  // back to the origin, far from the user
  }
  EXPECT_EQ(Area(10.0, 20.0, 14.0, 28.0, 62), 0);
  EXPECT_EQ(ThermalText(), "0.00 0.00 0 0 0 0 ");
}

TEST_F(Field, TheCentreLiesHalfTheSpanBeyondTheFirstCorner) {
  struct Case {
    double ax, ay, bx, by;
    const char* text;
  };
  const Case cases[] = {{10, 20, 14, 28, "12.00 24.00 0 0 0 0 "},
                        {14, 28, 10, 20, "16.00 32.00 0 0 0 0 "},
                        {-3, 1.5, -3, 1.5, "-3.00 1.50 0 0 0 0 "},
                        {1.5, 2.25, 1.5, 2.25, "1.50 2.25 0 0 0 0 "}};
  for (const Case& c : cases) {
    Area(c.ax, c.ay, c.bx, c.by);
    EXPECT_EQ(ThermalText(), c.text);
  }
}

// Slots within five miles of the user stay, inactive ones too; the first
// one beyond is taken.
TEST_F(Field, AnEventReplacesOnlyTheFirstFarSlot) {
  PlaceAt(5000.0, 5000.0);
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 0 0 0 0 ");
  PlaceAt(5100.0, 5000.0);
  PlaceAt(5200.0, 5000.0);
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 5100.00 5000.00 5200.00 5000.00 ");
  EXPECT_EQ(Area(0.0, 0.0, 0.0, 0.0, 123), 1);  // all three within: nothing changes
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 5100.00 5000.00 5200.00 5000.00 ");

  PutUser(4750.0, 5000.0, 3000.0);  // slot 0 within 250 arc-seconds, slots 1 and 2 beyond 300
  PlaceAt(4700.0, 5000.0);
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 4700.00 5000.00 5200.00 5000.00 ");
}

// A slot just within five miles (30380 ft, 300 arc-seconds) of the user
// stays; one just beyond is taken. The user flies 2000 ft below the
// thermals' ceiling: only the horizontal distance counts.
TEST_F(Field, FiveMilesFromTheUserIsStillNear) {
  PlaceAt(5000.0, 5000.0);
  PlaceAt(4999.98, 5000.0);
  PlaceAt(5100.0, 5000.0);
  PutUser(5299.99, 5000.0, 3000.0);  // 299.99, 300.01 and 199.99 arc-seconds away
  PlaceAt(7000.0, 7000.0);
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 7000.00 7000.00 5100.00 5000.00 ");
}

// Only a position value above 30380 makes an active thermal.
TEST_F(Field, AnAreaAtFiveMilesOrLessGivesAnInactiveSlot) {
  PlaceAt(5000.0, 5000.0);
  PutUser(0.0, 0.0, 3000.0);
  SetPositionValue(30380.0f);
  PlaceAt(100.0, 100.0);  // replaces slot 0, far from the user now
  EXPECT_EQ(ThermalText(), "");
  PutUser(100.0, 100.0, 3000.0);
  EXPECT_EQ(ClimbOfFrame(), 0.0);

  PutUser(5000.0, 5000.0, 3000.0);
  SetPositionValue(30380.002f);  // the next float up
  PlaceAt(100.0, 100.0);
  EXPECT_EQ(ThermalText(), "100.00 100.00 0 0 0 0 ");
}

// Markers stand at their thermal's ceiling. A thermal placed after a
// variation to twice the reference temperature gets twice the ceiling; the
// one placed before keeps its own.
TEST_F(Field, ACeilingIsTheBaseTimesTheFactorOverSinglePrecision1066) {
  host_->world.weather.surfaceTemperature = 150;
  PutUser(1000.0, 1000.0, 3000.0);
  PlaceAt(1200.0, 1000.0);  // outside the radius: it counts the variation time
  Frame();
  const std::vector<const host::world::WorldObject*> markers = CreatedObjects();
  ASSERT_EQ(markers.size(), 6u);
  EXPECT_EQ(markers[0]->position.altitude, 5330.0 / 1.065999984741211);
  EXPECT_NEAR(markers[0]->position.altitude, 5000.00007157, 1e-8);

  for (int frame = 0; frame < 46; ++frame) Frame(1.0);
  PlaceAt(2000.0, 2000.0);  // slot 1
  Frame();
  EXPECT_EQ(markers[2]->position.altitude, 10660.0 / 1.065999984741211);
  EXPECT_NEAR(markers[2]->position.altitude, 10000.00014314, 1e-8);
  EXPECT_EQ(markers[0]->position.altitude, 5330.0 / 1.065999984741211);
}

TEST_F(Field, EveryCoordinateTextIsCutAt127Characters) {
  PlaceAt(1e100, 1e100);
  const std::string text = ThermalText();
  EXPECT_EQ(text.size(), 127u);
  char whole[512];
  std::snprintf(whole, sizeof whole, "%.2f %.2f 0 0 0 0 ", 1e100, 1e100);
  EXPECT_EQ(text, std::string(whole, 127));
}

// A slot that changes length moves the parts of the slots after it.
TEST_F(Field, ANewSlotOfAnotherLengthShiftsTheTextAfterIt) {
  PlaceAt(5000.0, 5000.0);
  PlaceAt(5100.0, 5000.0);
  PlaceAt(5200.0, 5000.0);
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 5100.00 5000.00 5200.00 5000.00 ");
  PutUser(5350.0, 5000.0, 3000.0);  // slot 0 beyond five miles, the others within
  PlaceAt(10400.5, 5000.0);
  EXPECT_EQ(ThermalText(), "10400.50 5000.00 5100.00 5000.00 5200.00 5000.00 ");
  PutUser(10400.5, 5000.0, 3000.0);  // slots 1 and 2 beyond, slot 0 within
  SetPositionValue(30380.0f);
  PlaceAt(-1.0, -1.0);  // slot 1 inactive
  EXPECT_EQ(ThermalText(), "10400.50 5000.00 0 0 5200.00 5000.00 ");
}

// Values of every kind, alone and where the end of the buffer cuts them.
TEST_F(Field, TheTextIsWhatPrintfMakesOfTheCoordinates) {
  const double cases[][2] = {{0.125, 0.375},  {-0.001, -0.004}, {2.675, 1.005},
                             {9.995, -9.999}, {1e-310, 1e20},   {9007199254740991.0, -4503599627370495.5},
                             {1e308, 0.005},  {-1e16, -1e15}};
  for (const auto& c : cases) {
    PlaceAt(c[0], c[1]);
    char whole[1024];
    std::snprintf(whole, sizeof whole, "%.2f %.2f 0 0 0 0 ", c[0], c[1]);
    EXPECT_EQ(ThermalText(), std::string(whole).substr(0, 127)) << c[0] << " " << c[1];
    Area(0.0, 0.0, 0.0, 0.0);  // back to the origin, far from the user
  }
  // The last slot cut in its middle after one printed whole: slots 0, 1 and
  // 2 spread along x, then slot 0 alone beyond five miles and replaced.
  constexpr double kFar = -9007199254740990.0;
  PutUser(kFar, kFar, 3000.0);
  PlaceAt(kFar, kFar);
  PlaceAt(kFar + 250.0, kFar);
  PlaceAt(kFar + 500.0, kFar);
  PutUser(kFar + 400.0, kFar, 3000.0);
  PlaceAt(1e20, 1e20);
  char whole[1024];
  std::snprintf(whole, sizeof whole, "%.2f %.2f %.2f %.2f %.2f %.2f ", 1e20, 1e20, kFar + 250.0, kFar, kFar + 500.0,
                kFar);
  EXPECT_EQ(ThermalText(), std::string(whole, 127));
}

TEST_F(Field, TheZeroTextKeepsItsPointerValidAfterTheCall) {
  Frame();
  const host::GaugeMessage& message = host_->ledger.messages.back();
  EXPECT_EQ(message.sender, frame::tag::thra);
  EXPECT_EQ(message.kind, frame::tag::cptr);
  EXPECT_EQ(message.text, "0 0 0 0 0 0");
}

// A fixed step per pass inside a thermal, more than 750 ft above the ground
// and below the ceiling; the frame time does not scale it.
TEST_F(Field, TheLiftPassRaisesByAFixedStep) {
  struct Case {
    const char* name;
    double offset;  // arc-seconds from the centre
    double ground;
    double altitude;
    double seconds;
    double climb;
  };
  const Case cases[] = {
      {"inside", 0.0, 0.0, 3000.0, 0.02, 2.0},
      {"a long frame", 10.0, 0.0, 3000.0, 0.5, 2.0},
      {"just above 750 ft", 0.0, 0.0, 750.5, 0.02, 2.0},
      {"exactly 750 ft", 0.0, 0.0, 750.0, 0.02, 0.0},
      {"750.5 ft over ground at 1200 ft", 0.0, 1200.0, 1950.5, 0.02, 2.0},
      {"750 ft over ground at 1200 ft", 0.0, 1200.0, 1950.0, 0.02, 0.0},
      {"700 ft over ground at 1200 ft", 0.0, 1200.0, 1900.0, 0.02, 0.0},
      {"1100 ft over ground at -400 ft", 0.0, -400.0, 700.0, 0.02, 2.0},
      {"5000 ft, just under the ceiling", 0.0, 0.0, 5000.0, 0.02, 2.0},
      {"at the ceiling", 0.0, 0.0, kCeiling, 0.02, 0.0},
      {"above the ceiling", 0.0, 0.0, 6000.0, 0.02, 0.0},
      {"outside the radius", 31.0, 0.0, 3000.0, 0.02, 0.0},
      {"no lift pass in a frame of 0 s", 0.0, 0.0, 3000.0, 0.0, 0.0},
  };
  PlaceAt(5000.0, 5000.0);
  for (const Case& c : cases) {
    SetGroundElevation(c.ground);
    User() = frame::Position{5000.0 + c.offset, 5000.0, c.altitude};
    EXPECT_EQ(ClimbOfFrame(c.seconds), c.climb) << c.name;
  }
  SetGroundElevation(0.0);
  User().altitude = 3000.0;
  EXPECT_EQ(ClimbOfFrame(0.0), 0.0);
  EXPECT_EQ(ClimbOfFrame(0.02), 2.0) << "the frame after one of 0 s";
}

TEST_F(Field, OverlappingThermalsDoNotAddUp) {
  PlaceAt(5000.0, 5000.0);
  Area(5000.0, 5000.0, 5000.0, 5000.0);  // slot 0 is near: slot 1
  EXPECT_EQ(ThermalText(), "5000.00 5000.00 5000.00 5000.00 0 0 ");
  EXPECT_EQ(ClimbOfFrame(), 2.0);
}

// Thermals placed near (1000, 1000), the user then inside the last one: the
// others count the variation time, once each per pass (PutUser's frame of
// 0.02 s counts too, so 45 frames of 1 s pass 45 s).
TEST_F(Field, TheVariationRefreshesTheFactorFromTheWeather) {
  struct Case {
    const char* name;
    int outsideSlots;
    const char* settings;
    std::int32_t surfaceTemperature;
    int firstFrame;  // of 1 s, the one that brings the new factor
    double climbAfter;
  };
  const Case cases[] = {
      {"twice the reference", 1, "2 75 5330 0.5 0", 150, 45, 4.0},
      {"timer runs twice as fast", 2, "2 75 5330 0.5 0", 150, 23, 4.0},
      {"below zero", 1, "2 75 5330 0.5 0", -75, 45, -2.0},
      {"reference 0 keeps the factor", 1, "2 0 5330 0.5 0", 150, 45, 2.0},
      {"0 over 0 keeps the factor", 1, "2 0 5330 0.5 0", 0, 45, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    WriteSettings(c.settings);
    StartInstance();
    host_->world.weather.surfaceTemperature = c.surfaceTemperature;
    PutUser(1000.0, 1000.0, 3000.0);
    for (int i = 0; i < c.outsideSlots; ++i) PlaceAt(1000.0 + 100.0 * i, 1000.0);
    PlaceAt(9000.0, 9000.0);
    PutUser(9000.0, 9000.0, 3000.0);
    for (int frame = 1; frame < c.firstFrame; ++frame) ASSERT_EQ(ClimbOfFrame(1.0), 2.0) << frame;
    EXPECT_EQ(ClimbOfFrame(1.0), c.climbAfter);
    EXPECT_EQ(ClimbOfFrame(1.0), c.climbAfter);
  }
}

// Outside every thermal: nothing until the timer passes 45 s (it reaches
// exactly 45.0 after 45 frames of 1 s), then r = draw mod 10 - 5 tenths of
// the lift per pass for r of 1 to 4, none for r of -5 to 0 (never a sink),
// drawn again at each variation. The draws are the generator's first three
// after seeding with the calendar second, computed apart from the plug-in
// from its recurrence (state * 214013 + 2531011 mod 2^32, bits 16 to 30) for
// the seeds 1000000000 to 1000000039, and these picked for their r. The
// background lift ignores the factor (surface temperature twice the
// reference here).
TEST_F(Field, BackgroundLiftComesOnlyWithAVariation) {
  struct Case {
    std::int64_t seed;
    double ground;
    double altitude;
    double climbs[3];  // per pass in the first, second and third variation
  };
  const Case cases[] = {
      {1000000001, 0.0, 3000.0, {0.8, 0.0, 0.0}},     // draws 18689, 6821, 14883: r = 4, -4, -2
      {1000000002, 0.0, 3000.0, {0.0, 0.8, 0.4}},     // 18692, 17569, 32747: r = -3, 4, 2
      {1000000000, 0.0, 3000.0, {0.2, 0.0, 0.4}},     // 18686, 28840, 29787: r = 1, -5, 2
      {1000000006, 0.0, 3000.0, {0.0, 0.0, 0.0}},     // 18705, 27795, 5900: r = 0, 0, -5
      {1000000025, 1200.0, 1950.5, {0.4, 0.6, 0.8}},  // 18767, 2638, 17639: r = 2, 3, 4; 750.5 ft up
      {1000000025, 1200.0, 1950.0, {0.0, 0.0, 0.0}},  // exactly 750 ft above the ground
      {1000000025, -400.0, 700.0, {0.4, 0.6, 0.8}},   // 1100 ft above the ground, below 750 ft altitude
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seed << " at " << c.altitude << " ft over " << c.ground << " ft");
    ReloadSeeded(c.seed);
    WriteSettings(kSettings);
    StartInstance();
    host_->world.weather.surfaceTemperature = 150;
    SetGroundElevation(c.ground);
    PutUser(5000.0, 5000.0, c.altitude);
    PlaceAt(1000.0, 1000.0);
    for (int frame = 1; frame <= 45; ++frame) ASSERT_EQ(ClimbOfFrame(1.0), 0.0) << frame;
    // Each variation resets the timer, so the next comes 46 frames later.
    for (int variation = 0; variation < 3; ++variation) {
      for (int frame = 0; frame < 46; ++frame)
        ASSERT_NEAR(ClimbOfFrame(1.0), c.climbs[variation], 1e-9) << variation << " " << frame;
    }
  }
}

// The last position set in a pass decides: a background lift drawn for a
// slot the user is outside of replaces the step of a slot it is inside of,
// and a draw that gives none leaves that step alone.
TEST_F(Field, BackgroundLiftOfALaterSlotOverridesTheThermalStep) {
  struct Case {
    std::int64_t seed;
    double climb;  // per pass after the first variation
  };
  const Case cases[] = {{1000000001, 0.8}, {1000000006, 2.0}, {1000000002, 2.0}};  // r = 4, 0, -3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    ReloadSeeded(c.seed);
    WriteSettings(kSettings);
    StartInstance();
    host_->world.weather.surfaceTemperature = 75;  // the factor stays 1
    PutUser(5000.0, 5000.0, 3000.0);
    PlaceAt(5000.0, 5000.0);  // slot 0, around the user
    PlaceAt(1000.0, 1000.0);  // slot 1
    for (int frame = 1; frame <= 45; ++frame) ASSERT_EQ(ClimbOfFrame(1.0), 2.0) << frame;
    for (int frame = 0; frame < 5; ++frame) ASSERT_NEAR(ClimbOfFrame(1.0), c.climb, 1e-9) << frame;
  }
}

TEST_F(Field, AfterTheInstanceEndsNoMessageIsSent) {
  PlaceAt(5000.0, 5000.0);
  EXPECT_EQ(Frame().size(), 2u);
  host_->DestroyInstance(instance_);
  const std::size_t before = host_->ledger.messages.size();
  host_->Call(*plugin_, plugin_->callbacks.onTimeSlice, nullptr, 0.02f);
  EXPECT_EQ(host_->ledger.messages.size(), before);
}

TEST_F(Field, TheFramePathAllocatesNothing) {
  PlaceAt(5000.0, 5000.0);
  PlaceAt(100.0, 100.0);
  const long before = host::meter::PluginAllocations();
  for (int frame = 0; frame < 200; ++frame) {
    Frame(0.5);
    Area(0.0, 0.0, 10.0, 10.0, 61);
    Area(0.0, 0.0, 10.0, 10.0, 62);
  }
  EXPECT_EQ(host::meter::PluginAllocations(), before);
}

// The busiest frame: three active thermals, six markers placed, the user
// inside all three and lifted by each on every pass.
TEST_F(Field, TheBusiestFrameAllocatesNothing) {
  for (double x : {5000.0, 5010.0, 5020.0}) PlaceAt(x, 5000.0);
  ASSERT_EQ(CreatedObjects().size(), 6u);
  const long before = host::meter::PluginAllocations();
  for (int frame = 0; frame < 200; ++frame) {
    User() = frame::Position{5010.0, 5000.0, 3000.0};
    ASSERT_GT(ClimbOfFrame(), 0.0) << frame;
  }
  EXPECT_EQ(host::meter::PluginAllocations(), before);
}

}  // namespace
}  // namespace thermara_test
