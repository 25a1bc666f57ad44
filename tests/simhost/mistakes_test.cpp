// A scenario's mistakes as a user meets them: refused before the flight with
// the file, the line and the key (exit 2), or, for what only the flight can
// show, named in the summary: a rope break that was expected to be a release
// (exit 1), a timeline step still waiting when the flight ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;

class Mistakes : public ::testing::Test, protected testing_support::SimhostRun {
 protected:
  // The default session with `from` replaced by `to` (once), expecting only a release.
  std::string Session(const std::string& from, const std::string& to) const {
    std::string text = testing_support::Slurp(GLIDING_SCENARIO);
    text = text.substr(0, text.find("\n[expect]")) + "\n[expect]\nrelease = true\n";
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  // The line of the scenario at which `text` starts.
  static int LineOf(const std::string& scenario, const std::string& text) {
    const std::size_t at = scenario.find(text);
    return static_cast<int>(std::count(scenario.begin(), scenario.begin() + static_cast<long>(at), '\n')) + 1;
  }
  Outcome Fly(const std::string& scenario) const {
    Write("session.toml", std::regex_replace(scenario, std::regex("\nfolder = \"[^\"]*\""),
                                             "\nfolder = \"" + std::string(SIMHOST_SESSION_DIR) + "\""));
    return Simhost("run --duration 400 --no-trace --output out session.toml");
  }
};

TEST_F(Mistakes, ANameTheAddonDoesNotOfferIsRefusedBeforeTheFlight) {
  struct Case {
    const char* from;
    const char* to;    // the mistake
    const char* line;  // where in it the line the message names starts
    const char* message;
  };
  const Case cases[] = {
      {"command = \"dtch\"", "command = \"dtcx\"", "command",
       "timeline[5].command: unknown command \"dtcx\"; the add-on's commands: atch \"Glider Attached\", dtch "
       "\"Glider Detached\""},
      {"command = \"atch\"", "key = [15, 0]", "key",
       "timeline[4].key: no command is bound to key 15 with modifiers 0; the add-on's keys: 14 with modifiers 0 "
       "(atch \"Glider Attached\"), 14 with modifiers 1 (dtch \"Glider Detached\")"},
      {"menu = [\"Plugins\", \"Towlane\"]", "menu = [\"Plugin\", \"Towlane\"]", "menu",
       "timeline[1].menu: no menu \"Plugin\"; the add-on's menus: \"Plugins\""},
      {"menu = [\"Plugins\", \"Towlane\"]", "menu = [\"Plugins\", \"Towlan\"]", "menu",
       "timeline[1].menu: no item \"Towlan\" in the menu \"Plugins\"; its items: \"Towlane\""},
      {"click = [\"twln\", \"sbtn\"]", "click = [\"twlx\", \"sbtn\"]", "click",
       "timeline[2].click: no window \"twlx\"; the add-on's windows: twln"},
      {"click = [\"twln\", \"lbtn\"]", "click = [\"twln\", \"ltbn\"]", "click",
       "timeline[3].click: no control \"ltbn\" in the host folder's window files; Towlane.win holds info \"Aerotow "
       "behind GLD1\", sbtn \"Start\", lbtn \"OK / Stop\""},
      {"\n[flight]", "\n[files]\n\"modules/pc/Thermera.txt\" = \"0.1 70 5000 0.5 0\"\n[flight]", "\"modules",
       "files.\"modules/pc/Thermera.txt\": no such file in the host folder (modules/pc/ holds Nimbra.xml, "
       "Thermara.txt); a file of the scenario's own is written { text = \"...\", new = true }"},
  };
  for (const Case& c : cases) {
    const std::string scenario = Session(c.from, c.to);
    const Outcome o = Fly(scenario);
    EXPECT_EQ(o.status, 2) << c.to << "\n" << o.out << o.err;
    const std::string to = c.to;
    const std::string line = std::to_string(LineOf(scenario, to.substr(to.find(c.line))));
    EXPECT_EQ(o.err, "simhost: bad scenario: session.toml:" + line + ": " + c.message + "\n") << c.to;
    EXPECT_EQ(o.out, "") << c.to << ": nothing flew";
  }
}

TEST_F(Mistakes, AFileOfTheScenarioOwnFliesWhenItSaysItIsNew) {
  const Outcome o =
      Fly(Session("\n[flight]", "\n[files]\n\"notes/session.txt\" = { text = \"mine\", new = true }\n[flight]"));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(testing_support::Slurp(Path() / "out/host-folder/notes/session.txt"), "mine");
}

// Both end the tow with towlane's "GLIDER DETACHED"; only the release used its key.
TEST_F(Mistakes, ARopeBreakIsToldFromAReleaseAndIsNoRelease) {
  const Outcome released = Fly(Session("", ""));
  EXPECT_EQ(released.status, 0) << released.out << released.err;
  EXPECT_NE(released.out.find("\n  tow: released at "), std::string::npos) << released.out;

  const Outcome broken = Fly(Session("command = \"dtch\"\n", ""));
  EXPECT_EQ(broken.status, 1) << broken.out << broken.err;
  EXPECT_NE(broken.out.find("\n  tow: the rope broke at "), std::string::npos) << broken.out;
  EXPECT_TRUE(std::regex_search(
      broken.out, std::regex("\n  not shown: the rope broke [0-9]+ ft above the field: the glider was never released\n")))
      << broken.out;
  EXPECT_NE(testing_support::Slurp(Path() / "out/summary.json").find("\"rope_broke\": true"), std::string::npos);
  EXPECT_NE(testing_support::Slurp(Path() / "out/map.svg").find(">rope break, "), std::string::npos);
  EXPECT_NE(testing_support::Slurp(Path() / "out/chart.svg").find(">rope break<"), std::string::npos);
}

TEST_F(Mistakes, TheStepStillWaitingIsNamedWithWhatItWaitedFor) {
  const Outcome o = Fly(Session("above_field = 2000", "above_field = 9000"));
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  const std::string waiting =
      "timeline\\[5\\] was still waiting: above_field 9000 ft \\(the glider reached ([0-9]+) ft above the field\\)\n";
  EXPECT_TRUE(std::regex_search(o.out, std::regex("\n   400.0  " + waiting))) << o.out;
  const std::string text = testing_support::Slurp(Path() / "out/summary.txt");
  std::smatch summary;
  ASSERT_TRUE(std::regex_search(text, summary, std::regex("\n  " + waiting))) << text;
  // The tow climbs on: the height reached is well past the field, short of the step's.
  const int reached = std::stoi(summary[1]);
  EXPECT_GT(reached, 2000);
  EXPECT_LT(reached, 9000);
}

}  // namespace
