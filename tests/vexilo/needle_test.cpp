// The needle end to end: vexilo.so loaded by the reference host, the user's
// altitude moved by the test, the gauge values read from the host's ledger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/tags.h"
#include "host/alloc_meter.h"
#include "tests/support/host_fixture.h"

namespace {

using frame::tag::subs;
using frame::tag::user;
using frame::tag::vxlo;

class Needle : public testing_support::HostTest {
 protected:
  Needle() {
    Load("vexilo");
    host_->Start();
    host_->world.objects.User().title = "Glider";
    instance_ = host_->CreateInstance(subs, vxlo, {{user, "Glider"}});
  }

  // The needle values the gauge received in one frame.
  std::vector<double> Frame(double seconds) {
    const std::size_t before = host_->ledger.messages.size();
    host_->Step(seconds);
    std::vector<double> values;
    for (std::size_t i = before; i < host_->ledger.messages.size(); ++i)
      values.push_back(host_->ledger.messages[i].real);
    return values;
  }

  void SetAltitude(double feet) { host_->world.objects.User().position.altitude = feet; }

  // Samples `feet`: one frame lets a send attempt see the altitude, the next
  // gathers more than a second.
  void SampleAt(double feet) {
    SetAltitude(feet);
    Frame(0.0);
    Frame(1.5);
  }

  // Steps until a frame sends nothing; the last value sent, or `fallback`.
  double Settle(double fallback = 0.0) {
    double last = fallback;
    for (;;) {
      const std::vector<double> sent = Frame(0.0);
      if (sent.empty()) return last;
      last = sent.back();
    }
  }

  // At rest at `feet`: displayed value 0, previous altitude `feet`.
  void RestAt(double feet) {
    SampleAt(feet);
    Settle();
    SampleAt(feet);
    ASSERT_EQ(Settle(), 0.0);
  }

  host::Instance* instance_ = nullptr;
};

TEST_F(Needle, FirstFrameStepsFromOneToZeroThenRests) {
  EXPECT_EQ(Frame(1.0 / 60), std::vector<double>{0.0});
  EXPECT_TRUE(Frame(1.0 / 60).empty());
  EXPECT_TRUE(Frame(1.0 / 60).empty());
  const host::GaugeMessage& message = host_->ledger.messages.front();
  EXPECT_EQ(message.sender, vxlo);
  EXPECT_EQ(message.kind, frame::tag::real);
  ExpectNoBreaches();  // the host refuses a record with stray bytes
}

// The rate is the altitude change truncated toward zero, times 60.
TEST_F(Needle, TargetRateIsTheTruncatedChangeTimesSixty) {
  const struct {
    double change;
    double rate;
  } cases[] = {{10.9, 600.0}, {-10.9, -600.0}, {0.9, 0.0}, {-0.9, 0.0}, {1.0, 60.0}};
  for (const auto& c : cases) {
    RestAt(100.0);
    SampleAt(100.0 + c.change);
    EXPECT_EQ(Settle(0.0), c.rate) << "change " << c.change;
  }
}

// More than one second must gather; exactly one second does not sample.
TEST_F(Needle, SampleComesOnlyWhenMoreThanOneSecondHasGathered) {
  const struct {
    std::vector<double> frames;
    std::size_t sampleFrame;  // 1-based
  } cases[] = {
      {{0.4, 0.4, 0.4}, 3}, {{0.5, 0.5, 0.5}, 3}, {{1.0, 0.25}, 2}, {{1.25}, 1}, {{0.25, 0.25, 0.25, 0.25, 0.01}, 5},
  };
  for (const auto& c : cases) {
    RestAt(100.0);
    SetAltitude(105.0);
    std::size_t sampled = 0;
    for (std::size_t i = 0; i < c.frames.size() && sampled == 0; ++i) {
      if (!Frame(c.frames[i]).empty()) sampled = i + 1;
    }
    EXPECT_EQ(sampled, c.sampleFrame) << "first frame " << c.frames[0];
    Settle();
  }
}

// A sample starts the next second from nothing: 0.9 s over the second is lost.
TEST_F(Needle, TheTimeOverASecondIsDroppedAtASample) {
  RestAt(100.0);
  ASSERT_TRUE(Frame(1.9).empty());  // level: a sample, but nothing to step
  SetAltitude(130.0);
  EXPECT_TRUE(Frame(0.25).empty());
  EXPECT_TRUE(Frame(0.75).empty()) << "exactly one second since the sample";
  EXPECT_EQ(Frame(0.01), std::vector<double>{1.0});
}

// While stepping, a sample takes the position the last send attempt saw, not
// where the aircraft is by then; at rest it reads the position itself.
TEST_F(Needle, ASampleWhileSteppingUsesThePositionOfTheLastStep) {
  RestAt(100.0);
  SampleAt(110.0);  // target 600; the frame after the sample stepped to 1
  ASSERT_EQ(host_->ledger.messages.back().real, 1.0);
  SetAltitude(200.0);
  EXPECT_EQ(Frame(1.5), std::vector<double>{0.0}) << "sampled at 110 again: target 0";
  EXPECT_EQ(Frame(1.5), std::vector<double>{1.0}) << "then 200 - 110: target 5400";
}

TEST_F(Needle, LevelFlightAfterAClimbStepsDownOneUnitPerFrame) {
  RestAt(100.0);
  SampleAt(110.0);
  EXPECT_EQ(Settle(), 600.0);
  SampleAt(110.0);  // level: the target is 0 again
  const std::vector<double> first =
      host_->ledger.messages.empty() ? std::vector<double>{} : std::vector<double>{host_->ledger.messages.back().real};
  ASSERT_EQ(first, std::vector<double>{599.0});
  double expected = 598.0;
  for (; expected >= 0.0; expected -= 1.0) {
    ASSERT_EQ(Frame(1.0 / 60), std::vector<double>{expected});
  }
  EXPECT_TRUE(Frame(1.0 / 60).empty());  // reaching 0 clears stepping without a send
  EXPECT_TRUE(Frame(1.0 / 60).empty());
}

TEST_F(Needle, SampleEqualToTheDisplayedValueSendsNothing) {
  RestAt(100.0);
  const std::size_t before = host_->ledger.messages.size();
  SampleAt(100.0);
  Frame(0.0);
  EXPECT_EQ(host_->ledger.messages.size(), before);
}

TEST_F(Needle, OnlyTheNamedAircraftGetsValues) {
  host_->world.objects.User().title = "glider";
  SampleAt(10.0);  // target 600: every frame below steps
  // The last two leave bytes of theirs after the end of "Glider", which are
  // not part of it.
  for (const char* title : {"glider", "Glide", "", "Glider with a longer title", "Glider2"}) {
    host_->world.objects.User().title = title;
    for (int i = 0; i < 10; ++i) Frame(1.0 / 60);
    EXPECT_TRUE(host_->ledger.messages.empty()) << "title \"" << title << "\"";
  }

  host_->world.objects.User().title = "Glider";
  const std::vector<double> first = Frame(1.0 / 60);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(Frame(1.0 / 60), std::vector<double>{first[0] + 1.0});  // every step is sent again
}

// The name and the title both hold 63 characters at most, so a longer name
// still matches the same long title; a difference within the 63 does not.
TEST_F(Needle, ALongNameMatchesOnItsFirst63Characters) {
  const std::string name(70, 'n');
  host_->DestroyInstance(instance_);  // one instance, so one sample a frame
  host_->CreateInstance(subs, vxlo, {{user, name}});
  const struct {
    std::string title;
    bool sent;
  } cases[] = {
      {name, true},
      {std::string(63, 'n') + "xyz", true},
      {std::string(62, 'n') + "x", false},
      {std::string(62, 'n'), false},
  };
  SampleAt(10.0);
  for (const auto& c : cases) {
    host_->world.objects.User().title = c.title;
    EXPECT_EQ(Frame(1.0 / 60).size(), c.sent ? 1u : 0u) << "title of " << c.title.size();
  }
}

TEST_F(Needle, PerFramePathAllocatesNothing) {
  const long before = host::meter::PluginAllocations();
  RestAt(100.0);
  SampleAt(130.0);
  for (int i = 0; i < 600; ++i) Frame(1.0 / 60);
  EXPECT_EQ(host::meter::PluginAllocations(), before);
}

}  // namespace
