// The default session is a soaring afternoon: tow, release, climbs in three
// thermals, a final glide, a circuit, a landing on the runway and a stop.
// The plug-ins step per frame, so the climbs change with the frame rate; the
// pilot still gets home and lands at every rate and with jittered frames.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

using testing_support::Outcome;
using testing_support::Slurp;

class SoaringSession : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(SoaringSession, FliesTheWholeAfternoonAtEveryFrameRate) {
  for (const char* frames :
       {"--frame-rate 30", "--frame-rate 60", "--frame-rate 120", "--jitter 0.2 --jitter-seed 3"}) {
    const Outcome o = Simhost(std::string("run --quiet --no-trace --calendar-time 1700000000 --output out ") + frames);
    EXPECT_EQ(o.status, 0) << frames << "\n" << o.out << o.err;
    const std::string summary = Slurp(Path() / "out" / "summary.txt");
    // At rest after a roll-out of some seconds, not at the end of the flight.
    std::smatch landing;
    ASSERT_TRUE(std::regex_search(
        summary, landing, std::regex("\n  glider: touched down at ([0-9]+) s, at rest at ([0-9]+) s on the runway\n")))
        << frames << "\n"
        << summary;
    const int rollSeconds = std::stoi(landing[2]) - std::stoi(landing[1]);
    EXPECT_GE(rollSeconds, 3) << frames << "\n" << summary;
    EXPECT_LE(rollSeconds, 30) << frames << "\n" << summary;
    EXPECT_NE(summary.find("\nsession complete\n"), std::string::npos) << frames << "\n" << summary;
  }
}

}  // namespace
