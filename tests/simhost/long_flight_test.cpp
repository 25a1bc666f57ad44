// Every option across its whole documented range, flights far longer than a
// session, and plug-ins that flood the record: simhost flies them all in
// flat memory, and the summary and the chart stay readable.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

class LongFlight : public ::testing::Test, protected testing_support::SimhostRun {};

// A flight of up to 60,000,000 s is stopped after 2 s of real time, as Ctrl-C
// would stop it, in at most 1 GiB of address space: holding anything per frame
// of the flight asked for would fail at once. In the foreground, so that
// simhost gets one signal, as from Ctrl-C, and not a second through its group.
std::string Interrupted() {
#ifdef SIMHOST_UNDER_SANITIZER
  return "timeout --foreground --preserve-status -s INT 2";  // the sanitizers' shadow memory needs terabytes of address
                                                             // space
#else
  return "ulimit -v 1048576; timeout --foreground --preserve-status -s INT 2";
#endif
}

TEST_F(LongFlight, EveryOptionFliesAtBothEndsOfItsRange) {
  SessionIn("seconds.toml", SIMHOST_SESSION_DIR, "");
  const std::string session = Slurp(Path() / "seconds.toml");
  Write("seconds.toml", std::regex_replace(session, std::regex("minutes = 60"), "seconds = 60000000"));
  Write("minutes.toml", std::regex_replace(session, std::regex("minutes = 60"), "minutes = 1000000"));
  struct Case {
    const char* arguments;
    bool interrupted;
  };
  const Case cases[] = {
      {"--duration 0", false},
      {"--duration 6e7 --no-trace", true},
      {"--duration 1e6 --trace-every 600", true},
      {"seconds.toml --no-trace", true},
      {"minutes.toml --no-trace", true},
      {"--duration 5 --frame-rate 1", false},
      {"--duration 2 --frame-rate 1000", false},
      {"--duration 5 --jitter 0", false},
      {"--duration 5 --jitter 0.9", false},
      {"--duration 5 --jitter 0.5 --jitter-seed 0", false},
      {"--duration 5 --jitter 0.5 --jitter-seed 4294967295", false},
      {"--duration 5 --calendar-time 0", false},
      {"--duration 5 --calendar-time 2147483647", false},
      {"--duration 5 --trace-every 1", false},
      {"--duration 5 --trace-every 1000000000", false},
  };
  for (const Case& c : cases) {
    fs::remove_all(Path() / "out");
    const Outcome o =
        Simhost(std::string("run --quiet --output out ") + c.arguments, c.interrupted ? Interrupted() : "");
    const std::string summary = Slurp(Path() / "out" / "summary.txt");
    if (c.interrupted) {
      EXPECT_EQ(o.status, 130) << c.arguments << "\n" << o.out << o.err;
      EXPECT_NE(summary.find("\n  interrupted: "), std::string::npos) << c.arguments << "\n" << summary;
    } else {
      EXPECT_LE(o.status, 1) << c.arguments << "\n" << o.out << o.err;
      EXPECT_NE(summary.find("\n  flown: "), std::string::npos) << c.arguments << "\n" << summary;
    }
    EXPECT_EQ(summary.find("interrupted"), c.interrupted ? summary.find("interrupted") : std::string::npos);
    // Warnings only: of a far frame rate, or of steps a short flight never reaches.
    EXPECT_TRUE(std::regex_match(o.err, std::regex("(simhost: warning: [^\n]*\n)*"))) << c.arguments << "\n" << o.err;
  }
}

TEST_F(LongFlight, ATraceRowForTheFirstFrameAndEveryNthAfterIt) {
  ASSERT_LE(Simhost("run --quiet --duration 10 --trace-every 7 --output out").status, 1);
  const std::string trace = Slurp(Path() / "out" / "trace.csv");
  const std::regex row("\n([0-9]+),");
  long expected = 1, rows = 0;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), row); it != std::sregex_iterator(); ++it, ++rows) {
    EXPECT_EQ(std::stol((*it)[1]), expected);
    expected += 7;
  }
  EXPECT_EQ(rows, (600 + 6) / 7);
}

// nimbra sets the weather every frame when its period is below a frame's
// length; the summary and the chart list a change at most once a second.
TEST_F(LongFlight, AWeatherFloodIsFoldedToOneChangeASecond) {
  std::string settings = Slurp(fs::path(SIMHOST_SESSION_DIR) / "modules" / "pc" / "Nimbra.xml");
  for (const char* period : {"0.000000001", "-1"}) {
    const std::string flooded = std::regex_replace(settings, std::regex("<METEO_TIMER_SEC>[^<]*<"),
                                                   std::string("<METEO_TIMER_SEC>") + period + "<");
    SessionIn("flood.toml", SIMHOST_SESSION_DIR, "\n[files]\n\"modules/pc/Nimbra.xml\" = '''\n" + flooded + "'''\n");
    const Outcome o = Simhost("run --duration 30 --output out flood.toml");
    ASSERT_LE(o.status, 1) << period << "\n" << o.err;
    const std::string summary = Slurp(Path() / "out" / "summary.txt");
    const std::regex change(" s  surface [^\n]*\n");
    const auto changes =
        std::distance(std::sregex_iterator(summary.begin(), summary.end(), change), std::sregex_iterator());
    EXPECT_GE(changes, 25) << period;
    EXPECT_LE(changes, 31) << period << "\n" << summary;
    EXPECT_NE(summary.find("more changes within the second)"), std::string::npos) << period;
    const std::regex logLine("  weather: ");
    const auto logged =
        std::distance(std::sregex_iterator(o.out.begin(), o.out.end(), logLine), std::sregex_iterator());
    EXPECT_EQ(logged, changes) << period;
    EXPECT_LT(fs::file_size(Path() / "out" / "chart.svg"), 200'000u) << period;
  }
}

// A thousand marker names give every thermal a thousand objects; the host's
// object table costs what that asks of it, so the flight still flies.
TEST_F(LongFlight, AThousandMarkersAThermalFly) {
  std::string settings = "0.15\n75\n5330\n0.5\n1000\n";
  for (int i = 0; i < 1000; ++i) settings += i % 2 == 0 ? "thermal_cloud\n" : "thermal_ring\n";
  SessionIn("markers.toml", SIMHOST_SESSION_DIR, "\n[files]\n\"modules/pc/Thermara.txt\" = '''\n" + settings + "'''\n");
  const Outcome o = Simhost("run --duration 300 --output out markers.toml");
  ASSERT_LE(o.status, 1) << o.err;
  EXPECT_NE(o.out.find("\n  flown: 300.0 s"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("thermals: 6.2 nm 338°, 5.8 nm 000°, 6.2 nm 022° from QGLD"), std::string::npos)
      << "the thermals and their markers were made";
}

}  // namespace
