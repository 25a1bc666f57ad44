// The default session is a soaring afternoon: tow, release, climbs in three
// thermals, a final glide, a circuit, a landing on the runway and a stop.
// The plug-ins step per frame, so the climbs change with the frame rate; the
// pilot still gets home and lands at every rate and with jittered frames.
#include <gtest/gtest.h>

#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

using testing_support::Outcome;
using testing_support::Slurp;

class SoaringSession : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(SoaringSession, FliesTheWholeAfternoonAtEveryFrameRate) {
  for (const char* frames : {"--frame-rate 30", "--frame-rate 60", "--frame-rate 120", "--jitter 0.2 --jitter-seed 3"}) {
    const Outcome o = Simhost(std::string("run --quiet --no-trace --calendar-time 1700000000 --output out ") + frames);
    EXPECT_EQ(o.status, 0) << frames << "\n" << o.out << o.err;
    const std::string summary = Slurp(Path() / "out" / "summary.txt");
    EXPECT_NE(summary.find("on the runway"), std::string::npos) << frames << "\n" << summary;
    EXPECT_NE(summary.find("\nsession complete\n"), std::string::npos) << frames << "\n" << summary;
  }
}

}  // namespace
