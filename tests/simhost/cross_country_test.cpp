// The shipped cross-country task: the soaring pilot flies the triangle over
// the land of thermals at 30, 60 and 120 frames per second with thermara's
// step scaled to the rate, sees thermals replaced as it goes, and lands out
// in a field when the thermals are too low to go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

using testing_support::Outcome;
using testing_support::Slurp;

class CrossCountry : public ::testing::Test, protected testing_support::SimhostRun {
 protected:
  Outcome Fly(const std::string& options) const {
    const std::filesystem::path scenario = std::filesystem::path(GLIDING_SOURCE_DIR) / "scenarios/cross-country.toml";
    return Simhost("run '" + scenario.string() + "' --no-trace --output out " + options);
  }
  std::string Summary() const { return Slurp(Path() / "out" / "summary.txt"); }
};

long Replaced(const std::string& summary) {
  std::smatch m;
  if (!std::regex_search(summary, m, std::regex("\n  thermals formed: ([0-9]+), replaced: ([0-9]+) "))) return -1;
  return std::stol(m[2]);
}

// Each replacement names the new centre, and the thermal text just read,
// listed on the line before it, shows that centre.
void ExpectReplacementsShown(const std::string& console) {
  std::istringstream lines(console);
  std::string line, thermals;
  const std::regex replaced("thermal [1-3] replaced: the one .* by one ([0-9.]+ nm [0-9]+°) from QGLD$");
  int seen = 0;
  while (std::getline(lines, line)) {
    if (line.find("  thermals: ") != std::string::npos) thermals = line;
    std::smatch m;
    if (!std::regex_search(line, m, replaced)) continue;
    ++seen;
    EXPECT_NE(thermals.find(m[1].str()), std::string::npos) << line << "\nafter\n" << thermals;
  }
  EXPECT_GE(seen, 6);
}

TEST_F(CrossCountry, FliesTheTriangleAtEveryFrameRateWithTheStepScaled) {
  for (const char* rate :
       {"--frame-rate 30 --set thermara.lift=0.3", "--frame-rate 60", "--frame-rate 120 --set thermara.lift=0.075"}) {
    SCOPED_TRACE(rate);
    const Outcome o = Fly(rate);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    // Each place once, in order.
    std::size_t at = 0;
    for (const char* place : {"task: at the start QGLD", "task: rounds Alder", "task: rounds Birch",
                              "task: finishes at QGLD", "the glider is at rest on the runway"}) {
      const std::size_t found = o.out.find(place, at);
      ASSERT_NE(found, std::string::npos) << place << "\n" << o.out;
      EXPECT_EQ(o.out.find(place, found + 1), std::string::npos) << place << " told twice";
      at = found;
    }
    EXPECT_GE(Replaced(Summary()), 6) << Summary();
    ExpectReplacementsShown(o.out);
  }
}

// Too low thermals, or the flight's time nearly up: a field in reach, not
// the finish, and the glider at rest on its runway before the flight ends.
TEST_F(CrossCountry, LandsOutInAFieldWhenItCannotGoOn) {
  struct Case {
    const char* settings;
    const char* why;
  };
  for (const Case& c :
       {Case{"--set thermara.ceiling_base=3500", "no cloud in reach"}, Case{"--set flight.minutes=60", "time"}}) {
    SCOPED_TRACE(c.settings);
    const Outcome o = Fly(c.settings);
    // Short of what the scenario expects: home again.
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_NE(o.out.find("the glider came to rest off the field"), std::string::npos) << o.out;
    std::smatch chosen, rest;
    ASSERT_TRUE(std::regex_search(o.out, chosen, std::regex("pilot: lands out \\(([^)]+)\\): chooses (Q[A-Z0-9]+),")))
        << o.out;
    EXPECT_EQ(chosen[1], c.why);
    ASSERT_TRUE(std::regex_search(
        o.out, rest, std::regex("the glider is at rest in (Q[A-Z0-9]+): landed out, ([0-9.]+) nm from the finish")))
        << o.out;
    EXPECT_EQ(rest[1], chosen[2]);
    EXPECT_NE(rest[1], "QGLD");
    EXPECT_GT(std::stod(rest[2]), 1.0);
    EXPECT_EQ(o.out.find("task: finishes"), std::string::npos);
    // On the ground, at rest, in the field chosen and on its runway, before the flight's end.
    const std::string summary = Summary();
    EXPECT_NE(summary.find("s in " + chosen[2].str() + ": landed out, " + rest[2].str() + " nm from the finish\n"),
              std::string::npos)
        << summary;
    std::smatch landing;
    ASSERT_TRUE(std::regex_search(summary, landing,
                                  std::regex("\n    landed at [0-9]+ s, [^\n]*, ([0-9]+) ft from the runway\n")))
        << summary;
    EXPECT_LT(std::stod(landing[1]), 50.0) << summary;
  }
}

}  // namespace
