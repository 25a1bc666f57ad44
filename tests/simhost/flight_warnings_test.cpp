// What simhost warns of before a flight: a frame rate the plug-ins' per-frame
// steps make a different flight of, and timeline steps that cannot happen.
#include "tools/simhost/flight/flight_warnings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using simhost::scenario::Step;

// When a step is due, in the order the tables below fill it: {1.0, {}} sets only `at`, {{}, 2.0}
// only `after`, {{}, {}, 10.0} only `above`, and {} leaves all three unset.
struct Timing {
  std::optional<double> at, after;
  std::optional<double> above = std::nullopt;
};

// The smallest scenario the warnings need: a length, a frame rate and the steps' timings,
// everything else as Scenario has it by default.
simhost::scenario::Scenario Flight(double seconds, double frameRate, const std::vector<Timing>& steps) {
  simhost::scenario::Scenario s;
  s.durationSeconds = seconds;
  s.frameRate = frameRate;
  for (const Timing& t : steps) {
    Step step;
    // The size is taken before the push, so the first step is timeline[1], the name the expected
    // warnings quote.
    step.where = "timeline[" + std::to_string(s.timeline.size() + 1) + "]";
    step.atSeconds = t.at;
    step.afterSeconds = t.after;
    step.aboveFieldFeet = t.above;
    s.timeline.push_back(step);
  }
  return s;
}

// The flight has no steps, so a warning can only come from its frame rate.
TEST(FlightWarnings, AFrameRateFarFrom60) {
  const std::string says =
      "frames per second, far from 60: the plug-ins lift the glider, turn the gliders and move the needle by a fixed "
      "step each frame, so its climbs and turns are not those of the add-on at 60";
  struct Case {
    double rate;
    const char* warning;  // null for none
  };
  // 50 and 70 themselves pass while 49.9 and 70.5 do not. The rate is quoted without trailing
  // zeros, 1000.0 as "1000".
  const Case cases[] = {{60.0, nullptr}, {50.0, nullptr}, {70.0, nullptr},  {49.9, "49.9"},
                        {70.5, "70.5"},  {25.5, "25.5"},  {1000.0, "1000"}, {1.0, "1"}};
  for (const Case& c : cases) {
    const std::vector<std::string> warnings = simhost::flight::FlightWarnings(Flight(600.0, c.rate, {}));
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings.empty()) << c.rate;
    } else {
      // The whole list is compared, so a second warning fails the case as well as a wrong text.
      EXPECT_EQ(warnings, std::vector<std::string>{"the frame rate is " + std::string(c.warning) + " " + says});
    }
  }
}

// Flights here run at 60 frames per second, which keeps the frame rate's warning out of the lists.
TEST(FlightWarnings, StepsThatCanNeverHappen) {
  struct Case {
    const char* what;
    double seconds;
    std::vector<Timing> steps;
    std::vector<std::string> warnings;
  };
  // Fits the cases of 600 s; the flight of no time spells out its own ending.
  const std::string never = ", at or after the flight's end at 600 s: it never happens";
  // A step's earliest time is summed along the timeline. In "the waits add up" that is 100, then
  // 100 + 250 = 350, then 350 + 250 = 600, which is no longer before the end. With an `at` of 10
  // and an `after` of 100 behind a step at 500, the later of the two counts, 500 + 100 = 600. Once
  // one step is out of reach, those behind it share a single line, whatever their own timing.
  const Case cases[] = {
      {"all in time", 600.0, {{1.0, {}}, {{}, 2.0}, {{}, {}, 2000.0}, {599.0, {}}}, {}},
      // Steps are taken before each frame, never at the end itself.
      {"due at the end", 600.0, {{600.0, {}}}, {"timeline[1] is due at 600 s" + never}},
      {"due after the end, with the steps behind it",
       600.0,
       {{1.0, {}}, {4000.0, {}}, {}, {{}, 1.0}, {{}, {}, 10.0}},
       {"timeline[2] is due at 4000 s" + never,
        "timeline[3] to timeline[5] wait for timeline[2], so they never "
        "happen either"}},
      {"one behind",
       600.0,
       {{700.0, {}}, {}},
       {"timeline[1] is due at 700 s" + never, "timeline[2] waits for timeline[1], so it never happens either"}},
      {"the waits add up",
       600.0,
       {{100.0, {}}, {{}, 250.0}, {{}, 250.0}},
       {"timeline[3] comes 250 s after timeline[2], taken at 350 s at the earliest, so not before 600 s" + never}},
      {"an `at` long past counts from the step before",
       600.0,
       {{500.0, {}}, {10.0, 100.0}},
       {"timeline[2] comes 100 s after timeline[1], taken at 500 s at the earliest, so not before 600 s" + never}},
      {"the first from the start",
       600.0,
       {{{}, 600.0}},
       {"timeline[1] comes 600 s after the start, so not before 600 s" + never}},
      // Heights are not certain: a tow climbs for as long as the flight lasts.
      {"a height", 600.0, {{{}, {}, 1e6}, {599.0, {}}}, {}},
      {"a flight of no time",
       0.0,
       {{0.0, {}}},
       {"timeline[1] is due at 0 s, at or after the flight's end at 0 s: it never happens"}},
  };
  // An empty expected list is a check too: those timelines must give no warning at all.
  for (const Case& c : cases) {
    EXPECT_EQ(simhost::flight::FlightWarnings(Flight(c.seconds, 60.0, c.steps)), c.warnings) << c.what;
  }
}

}  // namespace
