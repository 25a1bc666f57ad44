// The weather library's frame entries as the host sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "frame/callbacks.h"
#include "tests/support/host_fixture.h"

namespace {

using frame::CallbackSlot;
using testing_support::PluginPath;

class NimbraEntries : public testing_support::HostTest {};

// The whole set of filled slots is compared, so an extra callback fails the test just as a missing
// one does.
TEST_F(NimbraEntries, InitFillsItsFourSlotsTheInfoRecordAndOneType) {
  host::Plugin& p = Load("nimbra");
  const std::set<int> expected = {int(CallbackSlot::OnDestroyInstance), int(CallbackSlot::OnCreateInstance),
                                  int(CallbackSlot::OnInstanceStart), int(CallbackSlot::OnTimeSlice)};
  EXPECT_EQ(testing_support::FilledSlots(p), expected);
  EXPECT_STREQ(p.info.displayName, "Nimbra v1.0 DLL");
  EXPECT_STREQ(p.info.versionAndDate, "01/10/03 100");
  EXPECT_EQ(p.info.hundred, 100);
  ASSERT_EQ(p.registered.size(), 1u);
  EXPECT_EQ(p.registered[0].kind, frame::tag::subs);
  EXPECT_EQ(p.registered[0].type, frame::tag::nmbr);
}

TEST_F(NimbraEntries, AnInstanceIsAOneByteFlagSetByItsStart) {
  host::Plugin& p = Load("nimbra");
  host_->Start();
  for (const frame::Tag type : {frame::tag::thra, frame::tag::vxlo}) {
    // Address 1 is a marker that is compared but not dereferenced. Unlike null, it also reveals a
    // callback that clears the pointer for a type it should ignore.
    frame::InstanceRecord* untouched = reinterpret_cast<frame::InstanceRecord*>(std::uintptr_t{1});
    host_->Call(p, p.callbacks.onCreateInstance, frame::tag::subs, type, &untouched);
    EXPECT_EQ(untouched, reinterpret_cast<frame::InstanceRecord*>(std::uintptr_t{1}));
  }
  // Here the type matches but the kind does not. The null out pointer means the callback must turn
  // the call down before writing a result.
  host_->Call(p, p.callbacks.onCreateInstance, frame::tag::view, frame::tag::nmbr,
              static_cast<frame::InstanceRecord**>(nullptr));
  EXPECT_EQ(host_->memory.Outstanding(), 0u);

  frame::InstanceRecord* record = nullptr;
  host_->Call(p, p.callbacks.onCreateInstance, frame::tag::subs, frame::tag::nmbr, &record);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->instanceMemory, nullptr);
  // The total is the flag's single byte, so the instance record itself is not counted in it.
  EXPECT_EQ(host_->memory.OutstandingBytes(), 1u);
  // This points into the instance's own memory, so the later check sees what the start callback
  // wrote. It must not be read after the destroy callback.
  const auto* flag = static_cast<const std::uint8_t*>(record->instanceMemory);
  EXPECT_EQ(*flag, 0);
  host_->Call(p, p.callbacks.onInstanceStart, record);
  EXPECT_EQ(*flag, 1);
  host_->Call(p, p.callbacks.onDestroyInstance, record);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
}

}  // namespace
