// The names a scenario uses, checked before the flight: the timeline's
// against what the add-on offers, [files] paths against the host folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/tags.h"
#include "tests/support/host_fixture.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/scenario/timeline_check.h"

namespace {

using simhost::scenario::Offer;
using simhost::scenario::ScenarioError;
using simhost::scenario::Step;

// What the shipped add-on offers, written out.
Offer Shipped() {
  // A command entry is its tag, its name, a key and that key's modifiers: key 14 with modifiers 0
  // attaches, the same key with modifiers 1 detaches. The messages expected in the test below
  // quote these entries in this order, so a change here has to be carried into those texts.
  Offer offer;
  offer.menus = {{"Plugins", {"Towlane"}}};
  offer.commands = {{frame::tag::atch, "Glider Attached", 14, 0}, {frame::tag::dtch, "Glider Detached", 14, 1}};
  offer.windows = {frame::tag::twln};
  offer.windowFiles = {{"Towlane.win", {{frame::MakeTag("sbtn"), "Start"}, {frame::MakeTag("lbtn"), "OK / Stop"}}}};
  // When this is false the check lets an unknown control name pass, though it still refuses an
  // unknown window.
  offer.controlsKnown = true;
  return offer;
}

// Like the three helpers after it, this fills in just the action and the fields that go with it.
// ErrorOf() adds the position and the line number.
Step Menu(const char* title, const char* item) {
  Step s;
  s.action = Step::Action::kMenu;
  s.menuTitle = title;
  s.menuItem = item;
  return s;
}
// The parameters are references to arrays of five, four letters and the closing zero, so a tag of
// any other length does not compile.
Step Click(const char (&window)[5], const char (&control)[5]) {
  Step s;
  s.action = Step::Action::kClick;
  s.window = frame::MakeTag(window);
  s.control = frame::MakeTag(control);
  return s;
}
Step Key(int key, int modifiers) {
  Step s;
  s.action = Step::Action::kKey;
  s.key = key;
  s.modifiers = modifiers;
  return s;
}
Step Command(const char (&command)[5]) {
  Step s;
  s.action = Step::Action::kCommand;
  s.command = frame::MakeTag(command);
  return s;
}

// The error's text, or "" when the timeline passes.
std::string ErrorOf(const Step& wrong, const Offer& offer) {
  // The step under test goes last, behind four steps that Shipped() offers. With the full offer a
  // refusal can therefore come from that step alone; with a reduced offer one of the four may be
  // refused first.
  simhost::scenario::Scenario scenario;
  scenario.file = "flight.toml";
  scenario.timeline = {Menu("Plugins", "Towlane"), Click("twln", "sbtn"), Key(14, 1), Command("atch"), wrong};
  for (std::size_t i = 0; i < scenario.timeline.size(); ++i) {
    scenario.timeline[i].where = "timeline[" + std::to_string(i + 1) + "]";
    scenario.timeline[i].actionLine = 10 + static_cast<int>(i);
  }
  // Another kind of exception is not caught here, so it fails the test instead of passing for a
  // refusal.
  try {
    simhost::scenario::CheckTimeline(scenario, offer);
  } catch (const ScenarioError& e) {
    return e.what();
  }
  return "";
}

TEST(TimelineCheck, ANameNotOfferedIsRefusedWithWhatIs) {
  // Each of these offers is the shipped one with a single thing taken away, so the difference in
  // the result comes from that one thing.
  Offer unreadable = Shipped();
  unreadable.controlsKnown = false;
  Offer noMenus = Shipped();
  noMenus.menus.clear();
  Offer noControls = Shipped();
  noControls.windowFiles = {{"Towlane.win", {}}};
  struct Case {
    const char* what;
    Step step;
    // Held by reference, so the offers are locals that live until the loop over the cases is done.
    const Offer& offer;
    const char* expected;
  };
  const Offer shipped = Shipped();
  const Case cases[] = {
      {"every name offered", Menu("Plugins", "Towlane"), shipped, ""},
      {"a pilot only", Step{}, shipped, ""},
      {"menu title", Menu("plugins", "Towlane"), shipped,
       "flight.toml:14: timeline[5].menu: no menu \"plugins\"; the add-on's menus: \"Plugins\""},
      {"menu item", Menu("Plugins", "Towlane "), shipped,
       "flight.toml:14: timeline[5].menu: no item \"Towlane \" in the menu \"Plugins\"; its items: \"Towlane\""},
      {"no menus at all", Menu("Plugins", "Towlane"), noMenus,
       "flight.toml:10: timeline[1].menu: no menu \"Plugins\"; the add-on's menus: none"},
      {"window", Click("twlm", "sbtn"), shipped,
       "flight.toml:14: timeline[5].click: no window \"twlm\"; the add-on's windows: twln"},
      {"control", Click("twln", "stbn"), shipped,
       "flight.toml:14: timeline[5].click: no control \"stbn\" in the host folder's window files; Towlane.win holds "
       "sbtn \"Start\", lbtn \"OK / Stop\""},
      {"control of a file without any", Click("twln", "stbn"), noControls,
       "flight.toml:11: timeline[2].click: no control \"sbtn\" in the host folder's window files; Towlane.win holds "
       "none"},
      {"controls unknown: a window file could not be read", Click("twln", "stbn"), unreadable, ""},
      {"window still checked while controls are unknown", Click("twlm", "sbtn"), unreadable,
       "flight.toml:14: timeline[5].click: no window \"twlm\"; the add-on's windows: twln"},
      {"key", Key(14, 2), shipped,
       "flight.toml:14: timeline[5].key: no command is bound to key 14 with modifiers 2; the add-on's keys: 14 with "
       "modifiers 0 (atch \"Glider Attached\"), 14 with modifiers 1 (dtch \"Glider Detached\")"},
      {"command", Command("dtcx"), shipped,
       "flight.toml:14: timeline[5].command: unknown command \"dtcx\"; the add-on's commands: atch \"Glider "
       "Attached\", dtch \"Glider Detached\""},
  };
  // The whole message is compared, so the wording, the order of the names offered and the
  // punctuation are all pinned.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.step, c.offer), c.expected) << c.what;
}

// Lines 1 to 3; a case's [files] table starts on line 4.
const std::string kHead = "name = \"files\"\nfolder = \"host\"\nplugins = []\n";
// Follows the case's [files] entries, so each entry has to end in a newline or the [user] header
// would run into it.
const std::string kUser = "[user]\ntitle = \"G\"\nsize = 0.2\nx = 0\ny = 0\naltitude = 0\n";

class ShippedFiles : public ::testing::Test {
 protected:
  // Lays out a small host folder. "data" is left without files on purpose, for the message that
  // says a folder is empty.
  ShippedFiles() {
    std::filesystem::create_directories(scratch_.Path() / "host/modules/pc");
    std::filesystem::create_directories(scratch_.Path() / "host/data");
    for (const char* file : {"Towlane.win", "modules/pc/Thermara.txt", "modules/pc/Nimbra.xml"}) {
      std::ofstream(scratch_.Path() / "host" / file) << "shipped";
    }
  }
  std::string ErrorOf(const std::string& files) const {
    try {
      simhost::scenario::ReadScenarioText(kHead + "[files]\n" + files + kUser, scratch_.Path() / "flight.toml");
    } catch (const ScenarioError& e) {
      const std::string text = e.what();
      // Cuts off the scratch folder's path in front of the file name, so that the rest can be
      // compared whole. A message without the file name makes substr() throw, which fails the
      // test.
      return text.substr(text.find("flight.toml"));
    }
    return "";
  }
  testing_support::ScratchFolder scratch_;
};

TEST_F(ShippedFiles, APathThatNamesNoShippedFileIsRefusedUnlessItIsNew) {
  struct Case {
    const char* what;
    const char* files;
    const char* expected;
  };
  // A path that names nothing is answered with the contents of the deepest folder that does exist:
  // for "modules/cp/Thermara.txt" that is "modules/", which holds "pc/". A path that differs just
  // in case is refused both with and without "new = true", but with a different message. Writing
  // "new = false" is the same as leaving it out.
  const Case cases[] = {
      {"a shipped file replaced", "\"modules/pc/Thermara.txt\" = \"0.1\"\n", ""},
      {"as a table", "\"modules/pc/Thermara.txt\" = { text = \"0.1\" }\n", ""},
      {"a new file", "\"notes/mine.txt\" = { text = \"mine\", new = true }\n", ""},
      {"new = false", "\"Towlane.win\" = { text = \"x\", new = false }\n", ""},
      {"a typo", "\"modules/pc/Thermera.txt\" = \"0.1\"\n",
       "flight.toml:5: files.\"modules/pc/Thermera.txt\": no such file in the host folder (modules/pc/ holds "
       "Nimbra.xml, Thermara.txt); a file of the scenario's own is written { text = \"...\", new = true }"},
      {"a typo in a folder", "\"modules/cp/Thermara.txt\" = \"0.1\"\n",
       "flight.toml:5: files.\"modules/cp/Thermara.txt\": no such file in the host folder (modules/ holds pc/); a "
       "file of the scenario's own is written { text = \"...\", new = true }"},
      {"at the top", "\"Towlane.wim\" = \"x\"\n",
       "flight.toml:5: files.\"Towlane.wim\": no such file in the host folder (the host folder holds Towlane.win, "
       "data/, modules/); a file of the scenario's own is written { text = \"...\", new = true }"},
      {"an empty folder", "\"data/x.txt\" = \"x\"\n",
       "flight.toml:5: files.\"data/x.txt\": no such file in the host folder (data/ is empty); a file of the "
       "scenario's own is written { text = \"...\", new = true }"},
      {"spelt in another case", "\"MODULES/PC/Nimbra.xml\" = \"x\"\n",
       "flight.toml:5: files.\"MODULES/PC/Nimbra.xml\": the host folder spells it \"modules/pc/Nimbra.xml\"; a copy "
       "spelt otherwise lies beside it and the plug-ins may read either"},
      {"new, but shipped", "\"modules/pc/Thermara.txt\" = { text = \"x\", new = true }\n",
       "flight.toml:5: files.\"modules/pc/Thermara.txt\": the host folder ships \"modules/pc/Thermara.txt\": \"new = "
       "true\" is for a file it does not hold"},
      {"new, but shipped in another case", "\"towlane.WIN\" = { text = \"x\", new = true }\n",
       "flight.toml:5: files.\"towlane.WIN\": the host folder ships \"Towlane.win\": \"new = true\" is for a file it "
       "does not hold"},
      {"no text", "\"notes/a.txt\" = { new = true }\n", "flight.toml:5: files.\"notes/a.txt\": missing key \"text\""},
      {"an unknown key", "\"notes/a.txt\" = { text = \"x\", fresh = true }\n",
       "flight.toml:5: files.\"notes/a.txt\".fresh: unknown key"},
      {"new not a flag", "\"notes/a.txt\" = { text = \"x\", new = 1 }\n",
       "flight.toml:5: files.\"notes/a.txt\".new: expected true or false"},
      {"text not a text", "\"notes/a.txt\" = { text = 3, new = true }\n",
       "flight.toml:5: files.\"notes/a.txt\".text: expected a text"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.files), c.expected) << c.what;
}

}  // namespace
