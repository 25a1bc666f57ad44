// The thermal library's frame entries as the host sees them: exports, info
// record, callback slots, registration, instance memory and the end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/callbacks.h"
#include "tests/thermara/thermara_fixture.h"

namespace thermara_test {
namespace {

using frame::CallbackSlot;

using ThermaraEntries = Thermara;

TEST_F(ThermaraEntries, InitFillsItsFiveSlotsTheInfoRecordAndOneType) {
  const std::set<int> expected = {int(CallbackSlot::OnDestroyInstance), int(CallbackSlot::OnCreateInstance),
                                  int(CallbackSlot::OnInstanceStart), int(CallbackSlot::OnTimeSlice),
                                  int(CallbackSlot::OnAreaEvent)};
  EXPECT_EQ(testing_support::FilledSlots(*plugin_), expected);
  EXPECT_STREQ(plugin_->info.displayName, "Thermara v1.0 DLL");
  EXPECT_STREQ(plugin_->info.versionAndDate, "01/10/03 100");
  EXPECT_EQ(plugin_->info.hundred, 100);
  ASSERT_EQ(plugin_->registered.size(), 1u);
  EXPECT_EQ(plugin_->registered[0].kind, frame::tag::subs);
  EXPECT_EQ(plugin_->registered[0].type, frame::tag::thra);
}

TEST_F(ThermaraEntries, AnswersOnlyItsPairWith72BytesOfInstanceMemory) {
  EXPECT_EQ(host_->RequestInstance(*plugin_, frame::tag::subs, frame::tag::vxlo), nullptr);
  EXPECT_EQ(host_->RequestInstance(*plugin_, frame::tag::wind, frame::tag::thra), nullptr);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);

  ASSERT_NE(StartInstance(), nullptr);  // no settings file: the instance memory only
  EXPECT_NE(instance_->record->instanceMemory, nullptr);
  EXPECT_EQ(host_->memory.OutstandingBytes(), 72u);
  host_->DestroyInstance(instance_);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
}

// The destroy callback has freed the marker table, so DLLKill finds nothing
// left to free; a second free would be a breach.
TEST_F(ThermaraEntries, DestroyThenKillLeavesNoMemoryAndNoObject) {
  WriteSettings(kSettings);
  StartInstance();
  EXPECT_EQ(CreatedObjects().size(), 6u);
  host_->DestroyInstance(instance_);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  host_->Unload();
  ExpectNoBreaches();
}

// Unload kills a library that still has its instance: the host destroys the
// instance first, and nothing is left behind either way.
TEST_F(ThermaraEntries, UnloadWithALiveInstanceLeavesNothing) {
  WriteSettings(kSettings);
  StartInstance();
  PutUser(5000.0, 5000.0, 3000.0);
  PlaceAt(5000.0, 5000.0);
  Frame();
  host_->Unload();
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
  ExpectNoBreaches();
}

}  // namespace
}  // namespace thermara_test
