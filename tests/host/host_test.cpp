// The host's side of the contract: loading, the call order, the user's
// actions routed to the right plug-in, area events, and the breaches a
// misbehaving plug-in earns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/services.h"
#include "frame/tags.h"
#include "host/services.h"
#include "tests/support/host_fixture.h"

namespace {

using frame::MakeTag;
using testing_support::TestPluginPath;
using testing_support::WriteFile;

constexpr frame::Tag kProbe = MakeTag("prbe");
constexpr frame::Tag kWindow = MakeTag("prbw");

// Runs the host against the built probe plug-in, which turns the calls it receives into status
// texts. The tests act on the host and read those texts back through Said to see what arrived and
// in which order.
class HostContract : public testing_support::HostTest {
 protected:
  // The probe's status texts since the last call.
  std::vector<std::string> Said() {
    std::vector<std::string> said;
    for (std::size_t i = seen_; i < host_->ledger.statusTexts.size(); ++i)
      said.push_back(host_->ledger.statusTexts[i].text);
    // Moves the mark to the end, so a call whose result is dropped serves to discard earlier
    // texts, such as those from loading and starting.
    seen_ = host_->ledger.statusTexts.size();
    return said;
  }
  host::Plugin& LoadProbe() {
    // The probe already registers its type and adds its key command during this call, so tracing
    // and stored bindings must be set up before it. The window file is needed only once the window
    // is opened.
    host::Plugin& probe = LoadPath(TestPluginPath("probe"));
    WriteFile("Probe.win",
              "title \"Probe\"\nsize 200 100\ncontrol okbt button \"OK\" 10 10 80 30\n"
              "control clsb button \"Close\" 110 10 80 30\n");
    return probe;
  }
  // Counts from the front of the ledger's list, so a test that cleared that list would leave this
  // too high and miss new texts.
  std::size_t seen_ = 0;
};

TEST_F(HostContract, LoadNamesWhatIsMissing) {
  std::string error;
  EXPECT_EQ(host_->Load(TestPluginPath("absent"), &error), nullptr);
  EXPECT_NE(error.find("absent.so"), std::string::npos);
  // A real library that is not a plug-in: the error must name both absent entry points, not just
  // the first.
  EXPECT_EQ(host_->Load("libm.so.6", &error), nullptr);
  EXPECT_NE(error.find("DLLInit"), std::string::npos);
  EXPECT_NE(error.find("DLLKill"), std::string::npos);
}

TEST(HostLoading, RelativePathsMeanTheFolderTheHostStartedIn) {
  // The path is worked out before the host is made and given a different folder, and Load must
  // still find the file by it.
  const std::filesystem::path relative =
      std::filesystem::relative(testing_support::PluginPath("vexilo"), std::filesystem::current_path());
  ASSERT_TRUE(relative.is_relative());
  testing_support::ScratchFolder folder;
  host::Host host(folder.Path().string());
  std::string error;
  EXPECT_NE(host.Load(relative.string(), &error), nullptr) << error;
}

TEST_F(HostContract, CallsComeInTheHostsOrder) {
  // Switched on before loading, because the first calls checked below are made while the plug-in
  // loads.
  host_->ledger.tracing = true;
  LoadProbe();
  host_->Start();
  host_->CreateInstance(frame::tag::subs, kProbe, {{frame::tag::user, "ASK 21"}});
  host_->Unload();
  // No instance is destroyed by hand here, so the final "destroy" comes from Unload. The parameter
  // arrives after the instance has started.
  const std::vector<std::string> expected = {"startup", "menu setup",       "initialize", "create",
                                             "start",   "parameter ASK 21", "destroy"};
  EXPECT_EQ(Said(), expected);
  const std::vector<std::string>& calls = host_->ledger.calls;
  // Guards the indexing below; only the first three calls are pinned.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "RegisterType subs prbe");
  EXPECT_EQ(calls[1], "ShowStatusText 1 startup");
  EXPECT_EQ(calls[2], "AddKeyCommand prbk Probe 20 0");
  ExpectNoBreaches();
}

TEST_F(HostContract, MenuWindowAndClicksReachTheOwner) {
  LoadProbe();
  host_->Start();
  Said();
  ASSERT_TRUE(host_->ChooseMenuItem("Probe menu", "Open"));
  EXPECT_EQ(Said(), std::vector<std::string>{"event MBar prbm slct prbi"});
  ASSERT_TRUE(host_->windows.IsOpen(kWindow));
  // The item's check mark goes with the window: set while it is open, clear again once it has
  // closed.
  EXPECT_TRUE(host_->menus.FindItem(frame::tag::MBar, MakeTag("prbm"), MakeTag("prbi"))->checked);

  EXPECT_TRUE(host_->ClickControl(kWindow, MakeTag("okbt")));
  // An unknown control is refused without an event, which is why the next line finds only the one
  // for okbt.
  EXPECT_FALSE(host_->ClickControl(kWindow, MakeTag("nope")));
  EXPECT_EQ(Said(), std::vector<std::string>{"event prbw okbt clck ----"});

  // A window the plug-in closes reports its close after the click returns.
  EXPECT_TRUE(host_->ClickControl(kWindow, MakeTag("clsb")));
  const std::vector<std::string> closing = {"event prbw clsb clck ----", "closed", "event prbw ---- clos ----"};
  EXPECT_EQ(Said(), closing);
  EXPECT_FALSE(host_->windows.IsOpen(kWindow));
  EXPECT_FALSE(host_->menus.FindItem(frame::tag::MBar, MakeTag("prbm"), MakeTag("prbi"))->checked);

  ASSERT_TRUE(host_->ChooseMenuItem("Probe menu", "Open"));
  // A close by the user ends in the same event as one the plug-in makes itself.
  EXPECT_TRUE(host_->CloseWindowByUser(kWindow));
  EXPECT_EQ(Said().back(), "event prbw ---- clos ----");
  EXPECT_FALSE(host_->ChooseMenuItem("Probe menu", "Missing"));
  host_->Unload();
  ExpectNoBreaches();
}

TEST_F(HostContract, KeysGoToTheCommandsBindingAndStoredBindingsWin) {
  // Must come before LoadProbe: the probe asks for key 20 with modifier 0 when it adds its
  // command, and the binding stored here takes its place.
  host_->keys.Store(MakeTag("prbk"), {33, 1});
  LoadProbe();
  host_->Start();
  Said();
  EXPECT_FALSE(host_->PressKey(20, 0));
  EXPECT_TRUE(host_->PressKey(33, 1));
  // Names the command by its tag and needs no key, yet reaches the plug-in as the same "key" call.
  EXPECT_TRUE(host_->PressCommand(MakeTag("prbk")));
  EXPECT_EQ(Said(), (std::vector<std::string>{"key", "key"}));
  // Two and not three: the press of the unbound key 20 is not counted.
  EXPECT_EQ(host_->ledger.reportedCommands.size(), 2u);
  host_->Reset();
  EXPECT_EQ(Said(), std::vector<std::string>{"reset"});
}

TEST_F(HostContract, EnteringATileReportsTheTilesAroundIt) {
  host_->world.terrain = host::world::Terrain(60.0);
  // Only this tile is set, with 7 as its first value; tiles that were never set are reported with
  // 0.
  host_->world.terrain.SetTile({0, 0}, host::world::Tile{7, 40000.0f, 0.0});
  host_->world.objects.User().position = frame::Position{30.0, 30.0, 2000.0};
  LoadProbe();
  host_->Start();
  Said();
  host_->Step(0.1);
  std::vector<std::string> areas = Said();
  // Nine areas are the 3 by 3 block around the user, listed with x in the outer loop and y in the
  // inner one. The user's own tile is therefore at index 4 and the corner at (-60, -60) at index
  // 0.
  ASSERT_EQ(areas.size(), 9u);
  EXPECT_EQ(areas[4], "area 7 0 0 60 60");
  EXPECT_EQ(areas[0], "area 0 -60 -60 0 0");

  host_->Step(0.1);
  EXPECT_TRUE(Said().empty());  // still in the same tile
  // With tiles 60 wide, x = 75 is in the next tile along x. Tile 7 is now one step back in x and
  // level in y, which puts it at index 1.
  host_->world.objects.User().position.x = 75.0;
  host_->Step(0.1);
  areas = Said();
  ASSERT_EQ(areas.size(), 9u);
  EXPECT_EQ(areas[1], "area 7 0 0 60 60");
}

TEST_F(HostContract, RuleBreakingPluginIsReported) {
  breachesExpected_ = true;
  LoadPath(TestPluginPath("rogue"));
  host_->Start();
  ASSERT_NE(host_->CreateInstance(frame::tag::subs, MakeTag("rogu")), nullptr);
  host_->Step(0.1);
  host_->Unload();
  // Read after Unload, so breaches found while unloading are in the list too.
  const std::vector<std::string>& breaches = host_->ledger.breaches;
  // Looks for the words anywhere in a breach, since its text starts with the plug-in's name.
  auto reported = [&](const char* words) {
    for (const std::string& b : breaches) {
      if (b.find(words) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(reported("DLLGetSDKVersion answered 199, not 200")) << testing::PrintToString(breaches);
  EXPECT_TRUE(reported("DLLInitPrivate returned 2, not the reference number"));
  EXPECT_TRUE(reported("DLLGetReferenceNumber does not answer the number DLLInitPrivate gave"));
  EXPECT_TRUE(reported("DLLInit returned 0, not 1"));
  EXPECT_TRUE(reported("unexpected service 1"));
  // Slots are four bytes wide, so slot 3 starts at byte 12, or 0xc.
  EXPECT_TRUE(reported("slot 3 (byte 0xc)"));
  EXPECT_TRUE(reported("HostRegisterType called outside DLLInit"));
  EXPECT_TRUE(reported("left 1 block(s) of host memory"));
  // Eight breaches were matched above, so this count rules out any further one.
  EXPECT_EQ(breaches.size(), 8u);
}

// Registration belongs to the plug-in whose DLLInit runs: another plug-in
// calling in the meantime, even with that plug-in's handle, is refused.
TEST_F(HostContract, RegistrationDuringAnotherPluginsInitIsRefused) {
  breachesExpected_ = true;
  frame::CopyServiceTable(host::ServiceTable(), probe_.referenceNumber);
  // Stands in for the host's own call of DLLInit: the probe first tries to register a type with
  // the loading plug-in's reference number, then the real DLLInit runs as usual.
  host_->initCall = [this](host::Plugin& p) {
    AsPlugin([&] { frame::HostRegisterType(p.referenceNumber, frame::tag::subs, MakeTag("prbx")); });
    return host_->Call(p, p.init, static_cast<void*>(p.callbackTable.data()), static_cast<void*>(&p.info),
                       p.referenceNumber);
  };
  host::Plugin& vexilo = Load("vexilo");
  // Only the plug-in's own registration is kept; prbx has not slipped in under its handle.
  ASSERT_EQ(vexilo.registered.size(), 1u);
  EXPECT_EQ(vexilo.registered[0].type, frame::tag::vxlo);
  ASSERT_EQ(host_->ledger.breaches.size(), 1u);
  // The breach is charged to the probe, which made the call, not to the plug-in whose handle it
  // passed.
  EXPECT_EQ(host_->ledger.breaches[0], "probe: HostRegisterType called outside DLLInit");
}

}  // namespace
