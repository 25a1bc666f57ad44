#include "tools/simhost/scenario/scenario_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/tags.h"
#include "tests/support/host_fixture.h"

namespace {

using simhost::scenario::ReadScenario;
using simhost::scenario::ReadScenarioText;
using simhost::scenario::ScenarioError;

// Lines 1 to 9; a case appends from line 10 on.
const std::string kSmallest =
    "name = \"small\"\n"
    "folder = \"host\"\n"
    "plugins = [\"vexilo\"]\n"
    "[user]\n"
    "title = \"Glider\"\n"
    "size = 0.2\n"
    "x = 6000\n"
    "y = 6000\n"
    "altitude = 502\n";

class ScenarioFile : public ::testing::Test {
 protected:
  ScenarioFile() { std::filesystem::create_directories(scratch_.Path() / "host"); }
  std::filesystem::path File() const { return scratch_.Path() / "flight.toml"; }
  // The error's text, or "" when the scenario reads.
  std::string ErrorOf(const std::string& text) const {
    try {
      ReadScenarioText(text, File());
    } catch (const ScenarioError& e) {
      return e.what();
    }
    return "";
  }
  testing_support::ScratchFolder scratch_;
};

TEST_F(ScenarioFile, TheSmallestScenarioReadsWithItsDefaults) {
  const auto s = ReadScenarioText(kSmallest, File());
  EXPECT_EQ(s.hostFolder, scratch_.Path() / "host");
  EXPECT_EQ(s.durationSeconds, 1800.0);
  EXPECT_EQ(s.frameRate, 60.0);
  EXPECT_FALSE(s.calendarSeconds.has_value());
  EXPECT_EQ(s.user.position.altitude, 502.0);
  EXPECT_TRUE(s.timeline.empty());
}

TEST_F(ScenarioFile, TheShippedSessionReads) {
  const auto s = ReadScenario(std::filesystem::path(GLIDING_SOURCE_DIR) / "scenarios/default.toml");
  EXPECT_GE(s.durationSeconds, 1800.0);
  EXPECT_EQ(s.frameRate, 60.0);
  ASSERT_EQ(s.instances.size(), 4u);
  EXPECT_EQ(s.instances[3].parameters.at(0).first, frame::tag::user);
  ASSERT_FALSE(s.timeline.empty());
  EXPECT_EQ(s.timeline.back().aboveFieldFeet, 2000.0);
  EXPECT_EQ(s.timeline.back().command, frame::tag::dtch);
}

TEST_F(ScenarioFile, StepsAndTilesReadAsWritten) {
  const auto s = ReadScenarioText(kSmallest +
                                      "[[terrain.tiles]]\nrow = 107\ncolumns = [99, 101]\narea_code = 61\n"
                                      "[[timeline]]\nat = 1\nmenu = [\"Plugins\", \"Towlane\"]\n"
                                      "[[timeline]]\nafter = 0.5\nkey = [14, 1]\n"
                                      "[[timeline]]\nabove_field = 2000\ncommand = \"dtch\"\npilot = \"thermals\"\n"
                                      "[files]\n\"modules/pc/Thermara.txt\" = \"0.1 70 5000 0.5 0\"\n",
                                  File());
  ASSERT_EQ(s.tiles.size(), 1u);
  EXPECT_EQ(s.tiles[0].firstColumn, 99);
  EXPECT_EQ(s.tiles[0].lastColumn, 101);
  ASSERT_EQ(s.timeline.size(), 3u);
  EXPECT_EQ(s.timeline[0].menuItem, "Towlane");
  EXPECT_EQ(s.timeline[1].afterSeconds, 0.5);
  EXPECT_EQ(s.timeline[1].modifiers, 1);
  EXPECT_EQ(s.timeline[2].pilot, simhost::scenario::PilotMode::kThermals);
  ASSERT_EQ(s.hostFiles.size(), 1u);
  EXPECT_EQ(s.hostFiles[0].first, "modules/pc/Thermara.txt");
}

struct BadCase {
  const char* what;
  const char* text;  // appended after the smallest scenario, or replacing it when it starts with '!'
  const char* expected;
};

// Every message names the file, and the line and key where they are known.
TEST_F(ScenarioFile, BadScenariosAreRefusedNamingTheFileLineAndKey) {
  const BadCase cases[] = {
      {"syntax", "[flight\n", "flight.toml"},
      {"unknown key", "colour = 1\n", "flight.toml:10: user.colour: unknown key"},
      {"unknown key in a table", "[flight]\nminute = 3\n", "flight.toml:11: flight.minute: unknown key"},
      {"wrong type", "[flight]\nframe_rate = \"fast\"\n", "flight.toml:11: flight.frame_rate: expected a number"},
      {"out of range", "[flight]\nframe_rate = 0\n", "flight.frame_rate: expected a number from 1 to 1000"},
      {"not a number", "[flight]\nframe_rate = nan\n", "flight.frame_rate: expected a number"},
      {"not finite", "[flight]\nseconds = inf\n", "flight.seconds: expected a number"},
      {"two durations", "[flight]\nminutes = 3\nseconds = 4\n", "in \"minutes\" or in \"seconds\", not both"},
      {"calendar before 1970", "[flight]\ncalendar_time = -1\n", "flight.calendar_time: expected a whole number"},
      {"missing key", "!name = \"x\"\nfolder = \"host\"\nplugins = []\n", "scenario: missing key \"user\""},
      {"missing folder", "!name = \"x\"\nfolder = \"elsewhere\"\n", "flight.toml:2: folder: no such folder"},
      {"file outside the folder", "[files]\n\"../beside.txt\" = \"x\"\n", "files.\"../beside.txt\": expected a relative path"},
      {"absolute file", "[files]\n\"/tmp/x.txt\" = \"x\"\n", "files.\"/tmp/x.txt\": expected a relative path"},
      {"back-slashed file", "[files]\n\"a\\\\..\\\\b.txt\" = \"x\"\n", "expected a relative path"},
      {"library name with a folder", "!name = \"x\"\nfolder = \"host\"\nplugins = [\"../vexilo\"]\n",
       "flight.toml:3: plugins[0]: expected a library name"},
      {"long tag", "[[instances]]\nkind = \"subsystem\"\ntype = \"vxlo\"\n", "instances[0].kind: expected a tag of four"},
      {"parameter name", "[[instances]]\nkind = \"subs\"\ntype = \"vxlo\"\nparameters = { title = \"G\" }\n",
       "instances[0].parameters.title: expected a tag"},
      {"two actions", "[[timeline]]\ncommand = \"atch\"\nreset = true\n", "timeline[0]: one action per step"},
      {"no action", "[[timeline]]\nat = 3\n", "timeline[0]: a step needs an action or a pilot"},
      {"station without a name", "[[timeline]]\npilot = \"station\"\n", "timeline[0]: a \"station\" pilot needs \"behind\""},
      {"unknown pilot", "[[timeline]]\npilot = \"loop\"\n", "timeline[0].pilot: expected \"hands-off\""},
      {"menu of one", "[[timeline]]\nmenu = [\"Plugins\"]\n", "timeline[0].menu: expected an array of 2"},
      {"columns reversed", "[[terrain.tiles]]\nrow = 1\ncolumns = [5, 4]\narea_code = 61\n",
       "terrain.tiles[0].columns: expected [first, last]"},
      {"airport without runways", "[[airports]]\nident = \"QGLD\"\nrunways = []\n", "airports[0].runways: an airport needs"},
      {"runway heading", "[[airports]]\nident = \"Q\"\n[[airports.runways]]\nkind = 1\n"
                         "first = { heading = 400, x = 0, y = 0, altitude = 0 }\nsecond = { heading = 0, x = 0, y = 0, altitude = 0 }\n",
       "airports[0].runways[0].first.heading: expected a number from 0 to 360"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.text[0] == '!' ? std::string(c.text + 1) : kSmallest + c.text;
    const std::string error = ErrorOf(text);
    EXPECT_NE(error.find("flight.toml"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

// The reader descends once per level: deep nesting must be refused before
// it, at any depth, and brackets inside strings and comments do not count.
TEST_F(ScenarioFile, NestingIsBoundedWhereverItIs) {
  const auto nested = [](int levels, char open, const char* inner, char close) {
    return std::string(levels, open) + inner + std::string(levels, close);
  };
  struct Case {
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"deep = " + nested(32, '[', "1", ']') + "\n", false},
      {"deep = " + nested(33, '[', "1", ']') + "\n", true},
      {"deep = " + nested(100000, '[', "", ']') + "\n", true},
      {"deep = " + std::string(100000, '['), true},
      {"deep = " + nested(100000, '{', "", '}'), true},
      {"text = \"" + std::string(100, '[') + "\"\n", false},
      {"text = '''\n" + std::string(100, '{') + "\n'''\n", false},
      {"text = \"\\\"" + std::string(100, '[') + "\"\n", false},
      {"# " + std::string(100, '[') + "\n", false},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(kSmallest + "[more]\n" + c.text);
    const bool refused = error.find("nested deeper than 32 levels") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << c.text.substr(0, 60) << ": " << error;
  }
}

// Damaged copies of the shipped scenario either read or are refused with a
// scenario error; nothing else may leave the reader.
TEST_F(ScenarioFile, DamagedScenariosNeverEscapeTheReader) {
  std::ifstream in(std::filesystem::path(GLIDING_SOURCE_DIR) / "scenarios/default.toml", std::ios::binary);
  std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Its host folder, here, so that the damage reaches every table.
  const std::size_t folder = original.find("\"../addon\"");
  ASSERT_NE(folder, std::string::npos);
  original.replace(folder, 10, "\"host\"");
  ASSERT_NO_THROW(ReadScenarioText(original, File()));
  const char alphabet[] = "[]{}=\"'#.,\n \\0-+e:x";
  std::uint32_t state = 12345;
  const auto next = [&state](std::size_t n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::size_t>((state >> 8) % n);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const std::size_t edits = 1 + next(4);
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = next(text.size());
      switch (next(3)) {
        case 0:
          text[at] = alphabet[next(sizeof alphabet - 1)];
          break;
        case 1:
          text.erase(at, 1 + next(8));
          break;
        default:
          text.insert(at, text.substr(next(text.size()), 1 + next(16)));
      }
    }
    try {
      ReadScenarioText(text, File());
    } catch (const ScenarioError&) {
    } catch (...) {
      ADD_FAILURE() << "round " << round << " let another exception out:\n" << text;
      return;
    }
  }
}

TEST_F(ScenarioFile, AFileThatCannotBeReadIsAnError) {
  try {
    ReadScenario(scratch_.Path() / "none.toml");
    FAIL() << "read a file that is not there";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find("none.toml: cannot be read"), std::string::npos) << e.what();
  }
}

}  // namespace
