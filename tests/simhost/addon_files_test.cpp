// An add-on file the host cannot use (a folder in its place, a FIFO, bytes
// that are not what it should hold) never stops a flight: the host answers as
// if the file were not there, and the flight names the file and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;

class AddonFiles : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(AddonFiles, AFileTheHostCannotUseIsNamedAndTheFlightGoesOn) {
  struct Case {
    const char* file;
    const char* replacement;  // "folder", or the bytes it holds
    const char* note;
  };
  const Case cases[] = {
      {"Towlane.win", "folder", "host: Towlane.win: is a folder"},
      {"Towlane.win",
       "\x7f"
       "ELF\x01\x01\x01\"\x02\xff",
       "host: Towlane.win: line 1: "},
      {"buddy_gglider0.boy", "folder", "host: buddy_gglider0.boy: is a folder"},
      {"thermal_cloud.boy", "folder", "host: thermal_cloud.boy: is a folder"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "addon" + std::to_string(++n);
    const fs::path addon = CopyOfAddon(name);
    fs::remove(addon / c.file);
    if (std::string(c.replacement) == "folder") {
      fs::create_directory(addon / c.file);
    } else {
      Write(name + "/" + c.file, c.replacement);
    }
    SessionIn("session.toml", addon);
    const Outcome o = Simhost("run --duration 600 --output out session.toml");
    EXPECT_LE(o.status, 1) << c.file << "\n" << o.err;
    EXPECT_NE(o.out.find("  " + std::string(c.note)), std::string::npos) << c.file << "\n" << o.out;
    EXPECT_TRUE(o.err.find("breach") == std::string::npos) << c.file << "\n" << o.err;
  }
}

}  // namespace
