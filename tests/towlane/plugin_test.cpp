// The launch library's frame entries and its face, as the host sees them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/callbacks.h"
#include "tests/support/host_fixture.h"
#include "tests/towlane/launch_road.h"

namespace {

using frame::CallbackSlot;
using namespace frame::tag;

// Runs the launch library as a loaded plugin: the tests act through the host's keys, menus,
// windows and steps, and read the outcome from the host's own records.
class Towlane : public testing_support::HostTest {
 protected:
  Towlane() { towlane_road::CopyHostFiles(); }
  // Anything the library looks up while starting, such as stored key bindings, must be in the host
  // before this call.
  host::Plugin& Started() {
    host::Plugin& p = Load("towlane");
    host_->Start();
    return p;
  }
  std::optional<host::ui::KeyBinding> BindingOf(frame::Tag command) const { return host_->keys.BindingOf(command); }
  // The item is dereferenced unchecked, so this is for use after Started, once the menu has been
  // set up.
  bool Checked() { return host_->menus.FindItem(MBar, qora, twln)->checked; }
  // Removed objects leave this count, so it falls back to zero when the launch site is cleared.
  std::size_t Gliders() const { return host_->world.objects.CreatedCount(); }
};

TEST_F(Towlane, InitFillsItsNineSlotsTheInfoRecordAndTwoTypesInOrder) {
  host::Plugin& p = Load("towlane");
  // Compared as a whole set, so a slot filled beyond these nine fails the test just as a missing
  // one does.
  const std::set<int> expected = {
      int(CallbackSlot::OnStartup),    int(CallbackSlot::OnReset),          int(CallbackSlot::OnDestroyInstance),
      int(CallbackSlot::OnCreateInstance), int(CallbackSlot::OnInitialize), int(CallbackSlot::OnTimeSlice),
      int(CallbackSlot::OnInterfaceEvent), int(CallbackSlot::OnKey),        int(CallbackSlot::OnMenuSetup)};
  EXPECT_EQ(testing_support::FilledSlots(p), expected);
  EXPECT_STREQ(p.info.displayName, "TOWLANE DLL");
  EXPECT_STREQ(p.info.versionAndDate, "1.00, 22/10/03 2000Z");
  EXPECT_EQ(p.info.hundred, 100);
  ASSERT_EQ(p.registered.size(), 2u);
  EXPECT_EQ(p.registered[0].kind, view);
  EXPECT_EQ(p.registered[0].type, twln);
  EXPECT_EQ(p.registered[1].kind, subs);
  EXPECT_EQ(p.registered[1].type, mtwl);
}

TEST_F(Towlane, AnswersTheWindowUnderWindAndTheSubsystemOnly) {
  host::Plugin& p = Load("towlane");
  // A marker address that is never dereferenced. It differs from null, so the check below tells a
  // pointer left alone from one that was cleared.
  frame::InstanceRecord* untouched = reinterpret_cast<frame::InstanceRecord*>(0x1);
  // The type is registered under view, yet a request under that kind gets no instance; the same
  // type is answered under wind below.
  host_->Call(p, p.callbacks.onCreateInstance, view, twln, &untouched);
  EXPECT_EQ(untouched, reinterpret_cast<frame::InstanceRecord*>(0x1));

  host::Instance* window = host_->RequestInstance(p, wind, twln);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->record->instanceMemory, nullptr);
  host::Instance* subsystem = host_->CreateInstance(subs, mtwl);
  ASSERT_NE(subsystem, nullptr);
  // The window holds no instance memory, so all 72 bytes belong to the subsystem instance.
  EXPECT_EQ(host_->memory.OutstandingBytes(), 72u);
  host_->DestroyInstance(window);  // frees a null word, which the host accepts
  host_->DestroyInstance(subsystem);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
}

TEST_F(Towlane, DefinesItsKeysOnlyWhereNoBindingIsStored) {
  // Stored before the start, because the library decides then which keys to define. The other
  // command has no binding and gets its default.
  host_->keys.Store(dtch, host::ui::KeyBinding{30, 2});
  Started();
  EXPECT_EQ(BindingOf(atch), (host::ui::KeyBinding{14, 0}));
  EXPECT_EQ(BindingOf(dtch), (host::ui::KeyBinding{30, 2}));
  EXPECT_EQ(host_->keys.All().at(atch).label, "Glider Attached");
}

TEST_F(Towlane, WithNoBindingsStoredBothKeysGoOnKey14) {
  Started();
  EXPECT_EQ(BindingOf(atch), (host::ui::KeyBinding{14, 0}));
  // Both defaults share key 14, and only the modifiers, 0 and 1, tell the commands apart.
  EXPECT_EQ(BindingOf(dtch), (host::ui::KeyBinding{14, 1}));
  EXPECT_EQ(host_->keys.All().at(dtch).label, "Glider Detached");
}

// A binding is stored once either its key or its modifiers are set.
TEST_F(Towlane, BindingsWithOnlyAKeyOrOnlyModifiersAreKept) {
  host_->keys.Store(atch, host::ui::KeyBinding{30, 0});
  host_->keys.Store(dtch, host::ui::KeyBinding{0, 2});
  // Tracing goes on before the start so that the calls made during it are recorded. The loop below
  // searches from position 0 only, so it matches a call by the start of its name.
  host_->ledger.tracing = true;
  Started();
  EXPECT_EQ(BindingOf(atch), (host::ui::KeyBinding{30, 0}));
  EXPECT_EQ(BindingOf(dtch), (host::ui::KeyBinding{0, 2}));
  // Not even asked for: the host would keep a stored binding anyway.
  for (const std::string& call : host_->ledger.calls) EXPECT_EQ(call.rfind("AddKeyCommand", 0), std::string::npos) << call;
}

TEST_F(Towlane, KeysDoNothingWhileTheLaunchSystemIsOff) {
  Started();
  // Both keys are bound by now, so a false answer means that the library declined the key, not
  // that no command was found for it.
  EXPECT_FALSE(host_->PressKey(14, 0));
  EXPECT_FALSE(host_->PressKey(14, 1));
  EXPECT_TRUE(host_->ledger.reportedCommands.empty());
}

TEST_F(Towlane, TheMenuItemOpensOneWindowAndItsCheckFollowsTheWindow) {
  Started();
  ASSERT_TRUE(host_->ChooseMenuItem("Plugins", "Towlane"));
  EXPECT_TRUE(host_->windows.IsOpen(twln));
  EXPECT_EQ(host_->windows.Find(twln)->file, "Towlane.win");
  EXPECT_TRUE(Checked());

  // The mark is cleared by hand while the window stays open. If choosing the item again set the
  // mark, the next check would see it.
  host_->menus.Check(MBar, qora, twln, false);
  host_->ChooseMenuItem("Plugins", "Towlane");  // open already: not even the check mark
  EXPECT_FALSE(Checked());

  host_->CloseWindowByUser(twln);
  EXPECT_FALSE(Checked());
  host_->ChooseMenuItem("Plugins", "Towlane");
  EXPECT_TRUE(Checked());
}

// off -> started -> on (window closed, glider stays) -> off (glider removed).
TEST_F(Towlane, TheTwoButtonsFollowTheStateTable) {
  towlane_road::BuildAirfield(*host_);
  Started();
  host_->CreateInstance(subs, mtwl);
  host_->ChooseMenuItem("Plugins", "Towlane");
  host_->ClickControl(twln, lbtn);  // off: nothing
  EXPECT_TRUE(host_->windows.IsOpen(twln));
  // The buttons only change the state; gliders are built and removed in a time slice, so each
  // count is taken after a step.
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 0u);

  host_->ClickControl(twln, sbtn);
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 1u);
  ASSERT_NE(host_->world.objects.FindByName("GLD1"), nullptr);
  host_->ClickControl(twln, sbtn);  // started: nothing more
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 1u);

  host_->ClickControl(twln, lbtn);  // started: to on, window closed
  EXPECT_FALSE(host_->windows.IsOpen(twln));
  EXPECT_FALSE(Checked());
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 1u);

  host_->ChooseMenuItem("Plugins", "Towlane");
  host_->ClickControl(twln, sbtn);  // on: nothing, the start stays confirmed
  host_->ClickControl(twln, lbtn);  // on: to off
  EXPECT_FALSE(host_->windows.IsOpen(twln));
  // The count also shows that the start button did nothing while on. Had it gone back to started,
  // the other button would have led to on again, and the glider would still stand here.
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 0u);
}

TEST_F(Towlane, AReleaseKeyWithoutATowConfirmsTheStartAndResetRemovesTheGliders) {
  towlane_road::BuildAirfield(*host_);
  Started();
  host_->CreateInstance(subs, mtwl);
  host_->ChooseMenuItem("Plugins", "Towlane");
  host_->ClickControl(twln, sbtn);
  host_->Step(0.1);
  // No glider is on tow, but the key is still taken and reported. Because it moves the state to
  // on, a single press of the other button is enough to reach off; from started that press would
  // only have led to on.
  EXPECT_TRUE(host_->PressCommand(dtch));  // started -> on
  EXPECT_EQ(host_->ledger.reportedCommands.back(), dtch);
  host_->ClickControl(twln, lbtn);  // on -> off
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 0u);

  host_->ChooseMenuItem("Plugins", "Towlane");
  host_->ClickControl(twln, sbtn);
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 1u);
  host_->Reset();  // removed at once, built again by the next slice
  // Counted before any step, so the removal is the work of the reset itself. The system is still
  // running, which is why the next step builds the glider again.
  EXPECT_EQ(Gliders(), 0u);
  host_->Step(0.1);
  EXPECT_EQ(Gliders(), 1u);
  // The attach key is still accepted after the reset, unlike while the system is off.
  EXPECT_TRUE(host_->PressCommand(atch));
  EXPECT_EQ(host_->ledger.reportedCommands.back(), atch);
}

}  // namespace
