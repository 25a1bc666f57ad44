// The needle under every fault: it calls for nothing it cannot do without.
#include <gtest/gtest.h>

#include <vector>

#include "frame/tags.h"
#include "tests/faults/sweep.h"

namespace {

using namespace fault_sweep;

struct VexiloSeen {
  std::vector<double> needle;
};

// A steady climb: the needle follows it one unit a frame.
VexiloSeen FlyVexilo(host::Host& h) {
  host::world::WorldObject& user = h.world.objects.User();
  user.title = "Glider";
  user.position = frame::Position{1000.0, 1000.0, 3000.0};
  host::Instance* instance = h.CreateInstance(frame::tag::subs, frame::tag::vxlo, {{frame::tag::user, "Glider"}});
  for (int frame = 0; frame < 200; ++frame) {
    user.position.altitude += 0.5;
    h.Step(1.0 / 30.0);
  }
  h.DestroyInstance(instance);
  VexiloSeen seen;
  for (const host::GaugeMessage& message : h.ledger.messages) seen.needle.push_back(message.real);
  return seen;
}

void ExpectVexiloPlain(const VexiloSeen& plain) { EXPECT_FALSE(plain.needle.empty()); }

// The name needs no host memory: without it the needle still reaches the gauge.
void ExpectVexilo(const VexiloSeen& plain, const VexiloSeen& seen, const Fault&) {
  EXPECT_EQ(seen.needle, plain.needle);
}

const Subject<VexiloSeen> kVexilo{"vexilo", FlyVexilo, ExpectVexiloPlain, ExpectVexilo, {}};

TEST(FaultSweep, Vexilo) { SweepSingle(kVexilo); }
TEST(FaultPairSweep, Vexilo) { SweepPairs(kVexilo); }

}  // namespace
