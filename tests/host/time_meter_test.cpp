// The host's per-plug-in time meter, on a clock that moves 1 µs each time it
// is read and jumps at will between callbacks: what it sums per frame, per
// plug-in, and what it leaves out.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/tags.h"
#include "tests/support/host_fixture.h"

namespace {

using testing_support::TestPluginPath;

std::int64_t gNow = 0;
int gReads = 0;
std::int64_t TickingClock() {
  ++gReads;
  return gNow += 1000;
}

class Meter : public testing_support::HostTest {
 protected:
  void SetUp() override {
    gNow = 0;
    gReads = 0;
    LoadPath(TestPluginPath("probe"));
    Load("vexilo");
    host_->Start();
    host_->CreateInstance(frame::tag::subs, frame::MakeTag("prbe"));
    host_->CreateInstance(frame::tag::subs, frame::tag::vxlo, {{frame::tag::user, "Glider"}});
  }
};

// Each outermost callback costs one tick: the probe has a time slice, and on
// the first frame the nine area events; the needle a time slice and a frame
// call. Keys between frames and the clock's jumps there are not frame time.
TEST_F(Meter, SumsEachPluginsCallbacksPerFrame) {
  host_->timeMeter.Enable(TickingClock);
  for (int frame = 0; frame < 4; ++frame) {
    host_->Step(1.0 / 60.0);
    gNow += 5'000'000;
    host_->PressCommand(frame::MakeTag("prbk"));
  }
  host_->Unload();  // the figures outlive the libraries

  struct Expected {
    const char* name;
    std::int64_t min, max, total, last;
  };
  for (const Expected& e : {Expected{"probe", 1000, 10000, 13000, 1000}, Expected{"vexilo", 2000, 2000, 8000, 2000}}) {
    SCOPED_TRACE(e.name);
    const host::TimeMeter::Figures* f = host_->timeMeter.Find(e.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->frames, 4);
    EXPECT_EQ(f->minNanoseconds, e.min);
    EXPECT_EQ(f->maxNanoseconds, e.max);
    EXPECT_EQ(f->totalNanoseconds, e.total);
    EXPECT_EQ(f->lastNanoseconds, e.last);
    EXPECT_DOUBLE_EQ(f->MeanNanoseconds(), double(e.total) / 4.0);
  }
}

TEST_F(Meter, ReadsNoClockWhenOff) {
  host_->timeMeter.Enable(TickingClock);
  host_->timeMeter.Disable();
  for (int frame = 0; frame < 3; ++frame) host_->Step(1.0 / 60.0);
  EXPECT_EQ(gReads, 0);
  EXPECT_EQ(host_->timeMeter.Find("probe")->frames, 0);
}

}  // namespace
