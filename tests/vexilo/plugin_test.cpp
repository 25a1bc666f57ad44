// The needle library's frame entries as the host sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frame/callbacks.h"
#include "host/alloc_meter.h"
#include "tests/support/host_fixture.h"

namespace {

using frame::CallbackSlot;
using testing_support::PluginPath;

// Loads the needle library into the reference host and checks what crosses the boundary between
// them: the callbacks and type it registers, the instance memory it takes and returns, and how it
// reads a parameter from a stream. The fixture's tests work through the shared host_, while the
// reload test builds a host of its own for each load. The last test checks the allocation counter
// itself, without a plugin.
class Vexilo : public testing_support::HostTest {};

TEST_F(Vexilo, InitFillsItsSixSlotsTheInfoRecordAndOneType) {
  host::Plugin& p = Load("vexilo");
  const std::set<int> expected = {int(CallbackSlot::OnDestroyInstance), int(CallbackSlot::OnCreateInstance),
                                  int(CallbackSlot::OnInitialize),      int(CallbackSlot::OnFrame),
                                  int(CallbackSlot::OnReadParameter),   int(CallbackSlot::OnTimeSlice)};
  // Sets are compared whole, so an extra filled slot fails just as a missing one does.
  EXPECT_EQ(testing_support::FilledSlots(p), expected);
  EXPECT_STREQ(p.info.displayName, "Vexilo v1.0 DLL");
  EXPECT_STREQ(p.info.versionAndDate, "04/11/03 100");
  EXPECT_EQ(p.info.hundred, 100);
  ASSERT_EQ(p.registered.size(), 1u);
  EXPECT_EQ(p.registered[0].kind, frame::tag::subs);
  EXPECT_EQ(p.registered[0].type, frame::tag::vxlo);
  ExpectNoBreaches();
}

TEST_F(Vexilo, InstancesCarryTheirMemoryAndGiveItBack) {
  host::Plugin& p = Load("vexilo");
  // This type is not the one the library registers; the refusal must also leave no memory
  // outstanding.
  EXPECT_EQ(host_->RequestInstance(p, frame::tag::subs, frame::tag::thra), nullptr);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);

  host::Instance* instance = host_->CreateInstance(frame::tag::subs, frame::tag::vxlo, {{frame::tag::user, "Glider"}});
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(instance->record->instanceMemory, nullptr);
  EXPECT_EQ(host_->memory.OutstandingBytes(), 129u);
  // Reading the block as a C string requires the name to sit at its very start.
  EXPECT_STREQ(static_cast<const char*>(instance->record->instanceMemory), "Glider");
  host_->DestroyInstance(instance);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
  host_->Unload();
  ExpectNoBreaches();
}

TEST_F(Vexilo, OtherParametersAreRefusedAndLeaveTheStreamAlone) {
  host::Plugin& p = Load("vexilo");
  host::Instance* instance = host_->CreateInstance(frame::tag::subs, frame::tag::vxlo);
  frame::StreamRecord stream{};
  host_->streams.OpenText(&stream, "first second");
  EXPECT_EQ(host_->Call(p, p.callbacks.onReadParameter, instance->record, &stream, frame::MakeTag("titl")), 0);
  char text[16] = {};
  // Reading "first" here proves that the refused call consumed nothing; the accepted call then
  // takes the next word, "second".
  host_->streams.ReadText(&stream, text, sizeof text);
  EXPECT_STREQ(text, "first");
  EXPECT_EQ(host_->Call(p, p.callbacks.onReadParameter, instance->record, &stream, frame::tag::user), 1);
  EXPECT_STREQ(static_cast<const char*>(instance->record->instanceMemory), "second");
  host_->streams.Close(&stream);
}

// A fresh load starts from the needle's state at load, not where the last left it.
TEST(VexiloReload, UnloadedLibraryStartsAfresh) {
  for (int load = 0; load < 2; ++load) {
    // Declared before the host, so the folder outlives it on each pass.
    testing_support::ScratchFolder folder;
    host::Host host(folder.Path().string());
    ASSERT_NE(host.Load(PluginPath("vexilo")), nullptr);
    host.Start();
    host.CreateInstance(frame::tag::subs, frame::tag::vxlo, {{frame::tag::user, ""}});
    host.Step(0.01);
    // The ledger belongs to this pass's host, so the count covers one load only.
    ASSERT_EQ(host.ledger.messages.size(), 1u) << "load " << load;
    EXPECT_EQ(host.ledger.messages[0].real, 0.0);
    // Moves the library's state on by two seconds before the next load, which must still send its
    // single 0.0 on the first step.
    for (int i = 0; i < 5; ++i) host.Step(0.4);
  }
}

TEST(AllocationCounter, CountsOnlyPluginCode) {
  const long before = host::meter::PluginAllocations();
  // Calls the operators directly because a compiler may drop a matched new and delete expression,
  // leaving nothing to count.
  auto allocate = [] { ::operator delete(::operator new(16)); };
  allocate();
  {
    host::meter::PluginCode plugin;
    allocate();
    {
      // The inner scope suspends the outer one: of the three allocations, only the second is
      // counted.
      host::meter::HostCode hostCode;
      allocate();
    }
  }
  EXPECT_EQ(host::meter::PluginAllocations(), before + 1);
}

}  // namespace
