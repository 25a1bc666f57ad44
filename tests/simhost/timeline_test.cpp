/*
 * Plays made-up flights through a Timeline and checks how a thermal text is read. A Timeline is
 * built over a list of steps; a TakeReady call passes a time and a height and hands back at most
 * one step, so the tests repeat it until it returns null before going on to the next frame.
 * Waiting comes last and puts the step still pending into words. The thermal tests turn a text
 * into three slots and pick the nearest active one.
 */
#include "tools/simhost/flight/timeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/simhost/flight/thermal_text.h"

namespace {

using simhost::flight::Timeline;
using simhost::scenario::Step;

Step At(double seconds) {
  Step s;
  s.atSeconds = seconds;
  return s;
}
Step After(double seconds) {
  Step s;
  s.afterSeconds = seconds;
  return s;
}
Step Above(double feet) {
  Step s;
  s.aboveFieldFeet = feet;
  return s;
}

// Frames of (time, height above the field), and the number of steps taken
// after each.
struct Frame {
  double seconds;
  double aboveField;
  std::size_t taken;
};

TEST(Timeline, StepsWaitForTheOneBeforeAndFireWhenTheirConditionsHold) {
  const std::vector<Step> steps = {At(1.0), Step{}, After(0.5), Above(2000.0), At(0.0)};
  Timeline timeline(steps);
  // The pause of 0.5 s counts from the moment the step before it was taken, 1.0 s, so it ends at
  // 1.5 s. At(0.0) is due from the start but stays behind Above(2000.0) until 9.1 s.
  const Frame frames[] = {
      {0.0, 0.0, 0},     {0.99, 0.0, 0},   {1.0, 0.0, 2},  // the step without conditions follows at once
      {1.49, 0.0, 2},    {1.5, 0.0, 3},                    // half a second after the step before
      {9.0, 2000.0, 3},  {9.1, 2000.1, 5},                 // higher than, not as high as; then a step long due
      {99.0, 9999.0, 5},
  };
  for (const Frame& f : frames) {
    while (timeline.TakeReady(f.seconds, f.aboveField) != nullptr) {
    }
    EXPECT_EQ(timeline.Taken(), f.taken) << "at " << f.seconds;
  }
}

TEST(Timeline, AStepWithSeveralConditionsWaitsForAll) {
  Step step = At(10.0);
  step.aboveFieldFeet = 100.0;
  const std::vector<Step> steps = {step};
  Timeline timeline(steps);
  EXPECT_EQ(timeline.TakeReady(20.0, 50.0), nullptr);
  // A condition met in an earlier call is not remembered: the 20 s passed before does not help
  // once the time given is 5 s.
  EXPECT_EQ(timeline.TakeReady(5.0, 150.0), nullptr);
  // A time counts as reached at exactly its value, unlike a height. The result points into `steps`
  // itself, so that list must outlive the timeline.
  EXPECT_EQ(timeline.TakeReady(10.0, 150.0), &steps[0]);
}

struct TextCase {
  const char* text;
  int active;  // bit i: slot i active
  double firstX;
};

TEST(ThermalText, SlotsReadAsTheTextNamesThem) {
  const TextCase cases[] = {
      {"0 0 0 0 0 0", 0, 0.0},
      {"6450.00 5970.00 6450.00 6030.00 6450.00 6090.00 ", 7, 6450.0},
      {"0 0 12.5 -3 0 0 ", 2, 0.0},
      {"0 5 0 0 0 0", 1, 0.0},  // one coordinate off zero is a thermal
      {"12 34", 1, 12.0},       // a short text leaves the other slots empty
      {"12", 0, 0.0},
      {"12 x 5 6", 0, 0.0},  // an item that is no number ends the text
      {"", 0, 0.0},
      {"nan nan inf 1 0 0", 0, 0.0},
  };
  for (const TextCase& c : cases) {
    const auto slots = simhost::flight::ReadThermalText(c.text);
    int active = 0;
    // Slots 0, 1 and 2 add 1, 2 and 4, so three active thermals give 7 and the middle one alone
    // gives 2.
    for (int i = 0; i < 3; ++i) active |= slots[i].active ? 1 << i : 0;
    EXPECT_EQ(active, c.active) << '"' << c.text << '"';
    // An unused slot must hold x = 0: the lone "12" may not leave 12 behind, and a nan kept there
    // would compare unequal.
    EXPECT_EQ(slots[0].x, c.firstX) << '"' << c.text << '"';
  }
}

TEST(ThermalText, TheNearestActiveCentreIsChosen) {
  // Slot 0 is empty but lies exactly at the position asked about, so it would win if inactive
  // slots were not skipped.
  const auto slots = simhost::flight::ReadThermalText("0 0 100 100 10 10 ");
  const auto nearest = simhost::flight::NearestThermal(slots, frame::Position{0.0, 0.0, 0.0});
  ASSERT_TRUE(nearest.has_value());
  EXPECT_EQ(nearest->x, 10.0);
  EXPECT_FALSE(simhost::flight::NearestThermal(simhost::flight::ReadThermalText("0 0 0 0 0 0"), {}).has_value());
}

}  // namespace

namespace {

Step Named(Step step, int n) {
  step.where = "timeline[" + std::to_string(n) + "]";
  return step;
}

// What the step left waiting at the end waited for, with what the flight reached.
TEST(Timeline, TheStepStillWaitingSaysWhatItWaitedFor) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<Frame> frames;  // flown before the end; `taken` unused
    double end;
    const char* expected;
  };
  Step both = At(50.0);
  both.aboveFieldFeet = 1000.0;
  // In the second case 3000 ft at 0.5 s does not count, because step 2 starts waiting only when
  // step 1 is taken at 1.0 s. The peak after that is 1450.4 ft, printed as 1450.
  const Case cases[] = {
      {"every step taken", {Named(At(1.0), 1)}, {{2.0, 0.0, 0}}, 2.0, ""},
      {"the highest while it waited, not the last",
       {Named(At(1.0), 1), Named(Above(2000.0), 2)},
       {{0.5, 3000.0, 0}, {1.0, 900.0, 0}, {2.0, 1450.4, 0}, {3.0, 1200.0, 0}},
       3.0,
       "timeline[2] was still waiting: above_field 2000 ft (the glider reached 1450 ft above the field)"},
      {"a time, with the steps after it",
       {Named(At(4000.0), 1), Named(Step{}, 2), Named(Step{}, 3)},
       {{3600.0, 0.0, 0}},
       3600.0,
       "timeline[1] was still waiting: at 4000 s (the flight ended at 3600 s); 2 steps after it not taken"},
      {"a pause after the step before",
       {Named(At(100.0), 1), Named(After(600.0), 2)},
       {{100.0, 0.0, 0}, {600.0, 0.0, 0}},
       600.0,
       "timeline[2] was still waiting: after 600 s (the flight ended 500 s after timeline[1])"},
      {"a pause from the start", {Named(After(60.0), 1)}, {{30.0, 0.0, 0}}, 30.0,
       "timeline[1] was still waiting: after 60 s (the flight ended 30 s after its start)"},
      {"two conditions",
       {Named(both, 1)},
       {{40.0, 700.0, 0}},
       40.0,
       "timeline[1] was still waiting: at 50 s (the flight ended at 40 s) and above_field 1000 ft (the glider "
       "reached 700 ft above the field)"},
      {"no frame flown", {Named(Above(500.0), 1), Named(Step{}, 2)}, {}, 0.0,
       "timeline[1] was still waiting: above_field 500 ft (the flight ended first); 1 step after it not taken"},
  };
  for (const Case& c : cases) {
    Timeline timeline(c.steps);
    for (const Frame& f : c.frames) {
      // These calls matter even when they return null: through them the timeline learns the
      // heights that Waiting reports.
      while (timeline.TakeReady(f.seconds, f.aboveField) != nullptr) {
      }
    }
    EXPECT_EQ(timeline.Waiting(c.end), c.expected) << c.what;
  }
}

}  // namespace
