// `simhost run --set` as a user runs it: refusals, a setting that changes
// the flight, and the summary that says what was set.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/simhost/simhost_process.h"
#include "tools/simhost/settings/keys.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

// The process helper is inherited as protected, so the tests call Simhost, Path, CopyOfAddon and
// SessionIn as their own members. Googletest builds a new fixture object for each test, so no
// member state passes from one test to the next.
class SetOnTheCommandLine : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(SetOnTheCommandLine, AMistakeExitsWithStatusTwoBeforeAnythingIsWritten) {
  // Taken from the settings code itself, so a new key does not make the expected message stale.
  const std::string keys = simhost::settings::KnownKeys();
  const std::pair<const char*, std::string> cases[] = {
      {"--set thermara.lift", "simhost: --set thermara.lift: expected KEY=VALUE\n"},
      {"--set thermara.lift=0.2 --set thermara.lifts=0.3",
       "simhost: --set thermara.lifts=0.3: unknown key; the keys are " + keys + "\n"},
      {"--set thermara.lift=strong", "simhost: --set thermara.lift=strong: expected a number\n"},
      {"--set 'nimbra.PARAMS:TIME_HOUR=25'",
       "simhost: --set nimbra.PARAMS:TIME_HOUR=25: expected a whole number from 0 to 23\n"},
      {"--set 'thermara.markers=thermal_clod'",
       "simhost: --set thermara.markers=thermal_clod: no model file thermal_clod.boy in the host folder\n"},
      {"--set flight.frame_rate=0.5", "simhost: --set flight.frame_rate=0.5: expected a number from 1 to 1000\n"},
  };
  for (const auto& [arguments, message] : cases) {
    // The rows share the output name `out`, which works because a refused run must not create it.
    // The quotes in some rows keep the argument whole on the command line and are absent from the
    // message expected.
    const Outcome o = Simhost("run --quiet --output out " + std::string(arguments));
    EXPECT_EQ(o.status, 2) << arguments;
    EXPECT_EQ(o.err, message) << arguments;
    EXPECT_FALSE(fs::exists(Path() / "out")) << arguments;
  }
  EXPECT_NE(Simhost("run --help").out.find("--set"), std::string::npos);
}

double BestClimbFeet(const std::string& summary) {
  std::smatch m;
  // A summary without a climb line gives -1, which fails the 500 ft check below instead of passing
  // for a climb.
  if (!std::regex_search(summary, m, std::regex("best climb in a thermal: ([0-9]+) ft"))) return -1.0;
  return std::stod(m[1]);
}

// A stronger lift climbs higher in the same thermal; the summary says what
// was set, and the user's host folder is left as it was.
TEST_F(SetOnTheCommandLine, AStrongerLiftMakesAStrongerBestClimb) {
  const fs::path mine = CopyOfAddon("mine");
  // Taken before either flight, so the comparison at the end covers both runs.
  const auto before = testing_support::Fingerprint(mine);
  const fs::path session = SessionIn("mine.toml", mine);
  const std::string flight = "run --quiet --no-trace --calendar-time 1000000 " + session.string();
  ASSERT_EQ(Simhost(flight + " --output plain").status, 0);
  const Outcome o = Simhost(flight + " --output strong --set thermara.lift=0.30 --set 'nimbra.PARAMS:TIME_HOUR=12'");
  ASSERT_EQ(o.status, 0) << o.out << o.err;

  const double plain = BestClimbFeet(Slurp(Path() / "plain" / "summary.txt"));
  const double strong = BestClimbFeet(Slurp(Path() / "strong" / "summary.txt"));
  EXPECT_GT(plain, 500.0);
  // The margin keeps a small difference from counting: a plain climb of 600 ft needs a strong one
  // above 900 ft.
  EXPECT_GT(strong, plain + 300.0);
  // The value was given as `0.30`; the summary shows the shortened form, and the settings in the
  // order they were given.
  EXPECT_NE(o.out.find("\n  set: thermara.lift=0.3, nimbra.PARAMS:TIME_HOUR=12\n"), std::string::npos) << o.out;
  EXPECT_NE(Slurp(Path() / "strong" / "summary.json")
                .find("\"set\": [\n    {\n      \"key\": \"thermara.lift\",\n      \"value\": \"0.3\"\n    },\n"
                      "    {\n      \"key\": \"nimbra.PARAMS:TIME_HOUR\",\n      \"value\": \"12\"\n    }\n  ]"),
            std::string::npos)
      << Slurp(Path() / "strong" / "summary.json");
  // With nothing set, the text summary leaves the line out, while the JSON keeps its key with an
  // empty array.
  EXPECT_EQ(Slurp(Path() / "plain" / "summary.txt").find("  set:"), std::string::npos);
  EXPECT_NE(Slurp(Path() / "plain" / "summary.json").find("\"set\": []"), std::string::npos);
  // Lift is the file's first item and has a line of its own, so taking the newline as the fourth
  // character tells `0.3` from `0.30`.
  EXPECT_EQ(Slurp(Path() / "strong" / "host-folder" / "modules" / "pc" / "Thermara.txt").substr(0, 4), "0.3\n");
  EXPECT_EQ(testing_support::Fingerprint(mine), before) << "the user's host folder changed";
}

// nimbra flies the weather and the clock set: its first weather is the
// settings as they are, and the log's fixes keep the clock's time of day,
// in UTC (the default session's field lies seven hours west).
TEST_F(SetOnTheCommandLine, TheWeatherAndTheClockSetAreFlown) {
  const Outcome o = Simhost(
      "run --quiet --output out --no-trace --duration 2s --set nimbra.PARAMS:WEATHER:SURFACE_TEMP=80 "
      "--set nimbra.PARAMS:WEATHER:LAYER_ALT=9000 --set nimbra.PARAMS:TIME_HOUR=10");
  ASSERT_EQ(o.status, 1) << o.err << "a flight of 2 s shows little of what the scenario expects";
  const std::string summary = Slurp(Path() / "out" / "summary.json");
  EXPECT_NE(summary.find("\"layer_base_ft\": 9000,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"surface_temperature_f\": 80,"), std::string::npos) << summary;
  const std::string igc = Slurp(Path() / "out" / "flight.igc");
  EXPECT_NE(igc.find("\nB170001"), std::string::npos) << "the first fix is not at 10:00:01 local, 17:00:01 UTC";
}

// The options that name one thing win over a setting of it, wherever given.
TEST_F(SetOnTheCommandLine, AnOptionWinsOverASettingOfTheSameThing) {
  // Settings of 30 s and of 1 minute stand on either side of `--duration 5s`, so neither an
  // earlier nor a later one may replace the option.
  const Outcome o =
      Simhost("run --quiet --output a --no-trace --set flight.seconds=30 --duration 5s --set flight.minutes=1");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.out.find("flown: 5.0 s"), std::string::npos) << o.out;
  // Without the option the later setting decides: 0.1 minutes is 6.0 s, not the 30 s set first.
  const Outcome set = Simhost("run --quiet --output b --no-trace --set flight.seconds=30 --set flight.minutes=0.1");
  EXPECT_NE(set.out.find("flown: 6.0 s"), std::string::npos) << set.out;
}

}  // namespace
