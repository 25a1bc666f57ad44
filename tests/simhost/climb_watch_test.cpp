// The climb watch on made-up tracks, one look a second: which column the
// glider is in, the best climb from where it entered one, and the thermals
// it climbed 300 ft in, counted from the lowest it sank to in each.
#include "tools/simhost/flight/climb_watch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/files/streams.h"
#include "tools/simhost/flight/thermal_text.h"

namespace {

using simhost::flight::ClimbWatch;
using simhost::record::ThermalSample;
using Event = ClimbWatch::Event;
using Thermals = std::array<ThermalSample, 3>;

// 30 arc-seconds are 3038 ft, thermara's default radius of 0.5 nm.
constexpr double kRadiusFeet = 3038.0;
constexpr ThermalSample kWest{true, 1000.0, 2000.0};
constexpr ThermalSample kEast{true, 1000.0, 2050.0};  // 50 arc-seconds east: the columns overlap

// One look: `east` arc-seconds east of the western centre, on its latitude.
struct Look {
  double east;
  double altitude;
  Event event;
  bool free = true;
};

struct Track {
  const char* what;
  Thermals thermals;
  std::vector<Look> looks;
  double bestClimbFeet;
  int thermalsUsed;
};

void Fly(const Track& track) {
  ClimbWatch watch(kRadiusFeet);
  for (std::size_t i = 0; i < track.looks.size(); ++i) {
    const Look& l = track.looks[i];
    const frame::Position where{kWest.x, kWest.y + l.east, l.altitude};
    EXPECT_EQ(watch.Look(track.thermals, where, l.free), l.event) << track.what << ", look " << i + 1;
  }
  EXPECT_EQ(watch.BestClimbFeet(), track.bestClimbFeet) << track.what;
  EXPECT_EQ(watch.ThermalsUsed(), track.thermalsUsed) << track.what;
}

TEST(ClimbWatch, BestClimbFromTheEntryAndThermalsUsedFrom300FeetUp) {
  const Thermals one{kWest};
  const Track tracks[] = {
      // In at 2900 ft, down to 2700 while finding the core, up to 3600: the
      // best climb is 700 ft from the entry (not 900 from the lowest, nor the
      // altitude itself); a weaker climb later leaves it as it was.
      {"dip, then climb",
       one,
       {{-60.0, 3000.0, Event::kNone},
        {-20.0, 2900.0, Event::kEntered},
        {-10.0, 2700.0, Event::kNone},
        {0.0, 2999.0, Event::kNone},
        {0.0, 3000.0, Event::kUsed},  // 300 ft above the lowest, 100 above the entry
        {5.0, 3600.0, Event::kNone},
        {40.0, 3500.0, Event::kLeft},
        {0.0, 3400.0, Event::kEntered},
        {0.0, 3900.0, Event::kNone}},
       700.0,
       1},
      {"299 ft above the lowest is not used",
       one,
       {{0.0, 3000.0, Event::kEntered}, {0.0, 2900.0, Event::kNone}, {0.0, 3199.0, Event::kNone}},
       199.0,
       0},
      {"straight up 300 ft from the entry",
       one,
       {{0.0, 3000.0, Event::kEntered}, {0.0, 3150.0, Event::kNone}, {0.0, 3300.0, Event::kUsed}},
       300.0,
       1},
      // Only sinking: the best climb stays at none.
      {"sinking through",
       one,
       {{0.0, 3000.0, Event::kEntered}, {0.0, 2950.0, Event::kNone}, {0.0, 2900.0, Event::kNone}},
       0.0,
       0},
  };
  for (const Track& t : tracks) Fly(t);
}

TEST(ClimbWatch, AColumnHoldsWhatLiesWithinItsRadiusOfAnActiveCentre) {
  const Track tracks[] = {
      // Exactly on the edge is inside, as thermara lifts there; a hair beyond is not.
      {"the edge",
       Thermals{kWest},
       {{30.01, 3000.0, Event::kNone},
        {30.0, 3000.0, Event::kEntered},
        {30.0, 3400.0, Event::kUsed},
        {-30.01, 3500.0, Event::kLeft},
        {-30.01, 3900.0, Event::kNone}},
       400.0,
       1},
      // A climb with no thermal near, or over an empty slot's "0 0", is no
      // climb in a thermal.
      {"no thermal", Thermals{}, {{0.0, 3000.0, Event::kNone}, {0.0, 3500.0, Event::kNone}}, 0.0, 0},
      {"over an empty slot",
       Thermals{ThermalSample{false, kWest.x, kWest.y}},
       {{0.0, 3000.0, Event::kNone}, {0.0, 3500.0, Event::kNone}},
       0.0,
       0},
      {"far from the column", Thermals{kWest}, {{-31.0, 3000.0, Event::kNone}, {-31.0, 3500.0, Event::kNone}}, 0.0, 0},
  };
  for (const Track& t : tracks) Fly(t);
}

TEST(ClimbWatch, OnTowNothingCountsAndAClimbStartsWhereTheGliderIsReleased) {
  Fly({"released in the column",
       Thermals{kWest},
       {{0.0, 2000.0, Event::kNone, false},
        {0.0, 2500.0, Event::kNone, false},
        {0.0, 2600.0, Event::kEntered},
        {0.0, 2800.0, Event::kNone}},
       200.0,
       0});
}

TEST(ClimbWatch, EachColumnCountsOnceAndTheNearerOfTwoHoldsTheGlider) {
  const Thermals two{kWest, ThermalSample{}, kEast};
  Fly({"west, east, west again",
       two,
       {{0.0, 3000.0, Event::kEntered},
        {24.0, 3300.0, Event::kUsed},     // still nearer the west
        {26.0, 3350.0, Event::kEntered},  // nearer the east now: a new entry at 3350
        {26.0, 3500.0, Event::kNone},     // 150 ft in the east
        {50.0, 3650.0, Event::kUsed},     // 300 ft in the east
        {24.0, 3600.0, Event::kEntered},  // back in the west
        {0.0, 4000.0, Event::kNone}},     // 400 ft, but the west was used already
       400.0,
       2});
}

// thermara reads its radius as the fourth item, whatever the first three
// hold, and keeps its 0.5 nm when the file gives none.
TEST(ThermalRadius, TheFourthItemInNauticalMilesElseHalfAMile) {
  struct Case {
    const char* settings;  // null: no file
    double feet;
  };
  const Case cases[] = {
      {"0.15 75 5330 0.5 2 thermal_cloud thermal_ring", 3038.0},
      {"0.15 75 5330 1.25", 7595.0},
      {"0.15 75 5330 0.25", 1519.0},
      {"x y z 1.25", 7595.0},           // items that do not read are still consumed
      {"0.15 75 5330.5 1.25", 7595.0},  // a ceiling base that is no int, likewise
      {"0.15 75 5330", 3038.0},         // no radius
      {"0.15 75 5330 wide", 3038.0},
      {"", 3038.0},
      {nullptr, 3038.0},
      {"0.15 75 5330 0", 0.0},  // a radius of 0 is thermara's own: it lifts nowhere off the centre
  };
  for (const Case& c : cases) {
    host::files::StreamTable streams;
    frame::StreamRecord stream{};
    if (c.settings != nullptr) streams.OpenText(&stream, c.settings);
    EXPECT_EQ(simhost::flight::ThermalRadiusFeet(streams, c.settings != nullptr ? &stream : nullptr), c.feet)
        << (c.settings != nullptr ? c.settings : "no file");
  }
}

}  // namespace
