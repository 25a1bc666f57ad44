// The console of the default flight as a pilot reads it: the host's clock
// with the flight's time, the window's and the keys' labels, the weather
// plug-in's welcome in two lines, thermal centres from the field; and the
// warnings before a flight that cannot mean what it seems.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

using testing_support::Outcome;

class Console : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(Console, TheDefaultFlightInThePilotsWords) {
  const Outcome o = Simhost("run --duration 600 --no-trace --output out");
  ASSERT_LE(o.status, 1) << o.err;
  EXPECT_EQ(o.err, "");
  // The weather plug-in's welcome, its second line under the first one's text.
  const char* welcome =
      "\n     0.0  message:                 QORA Gliders Project\n"
      "                   Please, open 'Winds...' menu and just click 'OK'...\n     0.0  weather: ";
  const char* lines[] = {
      welcome,
      "\n     0.0  thermals: none\n",
      "\n     0.0  clock: 13:00:00\n",
      "\n     1.0  user: chooses \"Towlane\" from \"Plugins\"\n",
      "\n     1.0  user: clicks \"Start\" in window \"Towlane\"\n",
      "\n     1.5  user: clicks \"OK / Stop\" in window \"Towlane\"\n",
      "\n     2.0  user: presses Ctrl+N, \"Glider Attached\"\n",
      "\n   111.8  thermals: 6.2 nm 338°, 5.8 nm 000°, 6.2 nm 022° from QGLD\n",
      "\n   150.0  progress: 13:02:30  tow ",
      "\n   170.8  user: presses Ctrl+Shift+N, \"Glider Detached\"\n",
  };
  for (const char* line : lines) EXPECT_NE(o.out.find(line), std::string::npos) << line << "\n" << o.out;
  // Every progress line's clock is 13:00:00 and the flight's time.
  const std::regex progress(R"(\n +([0-9.]+)  progress: 13:([0-9][0-9]):([0-9][0-9]) )");
  int seen = 0;
  for (auto it = std::sregex_iterator(o.out.begin(), o.out.end(), progress); it != std::sregex_iterator(); ++it) {
    const long flown = std::lround(std::stod((*it)[1]));
    EXPECT_EQ(std::stoi((*it)[2]) * 60 + std::stoi((*it)[3]), flown) << it->str();
    ++seen;
  }
  EXPECT_EQ(seen, 20);
}

TEST_F(Console, WarningsBeforeAFlightThatCannotMeanWhatItSeems) {
  struct Case {
    const char* arguments;
    const char* warnings;
  };
  const Case cases[] = {
      {"--frame-rate 25.5 --duration 3",
       "simhost: warning: the frame rate is 25.5 frames per second, far from 60: the plug-ins lift the glider, turn "
       "the gliders and move the needle by a fixed step each frame, so its climbs and turns are not those of the "
       "add-on at 60\n"},
      {"--duration 1.5",
       "simhost: warning: timeline[3] is due at 1.5 s, at or after the flight's end at 1.5 s: it never happens\n"
       "simhost: warning: timeline[4] to timeline[5] wait for timeline[3], so they never happen either\n"},
      {"--duration 100 --quiet", ""},  // the release height is not certain to be out of reach
  };
  for (const Case& c : cases) {
    const Outcome o = Simhost(std::string("run --no-trace --quiet --output out ") + c.arguments);
    EXPECT_LE(o.status, 1) << c.arguments << "\n" << o.err;
    EXPECT_EQ(o.err, c.warnings) << c.arguments;
  }
}

}  // namespace
