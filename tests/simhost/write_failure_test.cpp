// A write that fails stops the run as it happens, names the file and the
// system's reason, exits 2, and leaves no half-written file that looks whole.
// The failures are real ones: a file-size limit (with its signal ignored, as
// a shell's `ulimit -f` gives) and a folder where a file must go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;

class WriteFailure : public ::testing::Test, protected testing_support::SimhostRun {};

// `ulimit -f` counts 512-byte blocks in the shell the tests run.
std::string FileSizeLimit(int blocks) { return "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + ";"; }

TEST_F(WriteFailure, StopsTheRunNamingTheFileAndTheReason) {
  std::string lines;  // within the scenario's limit of a line's length
  for (int i = 0; i < 2000; ++i) lines += std::string(49, '1') + "\n";
  const std::string bigSettings = "\n[files]\n\"modules/pc/Thermara.txt\" = '''\n" + lines + "'''\n";
  SessionIn("big-settings.toml", SIMHOST_SESSION_DIR, bigSettings);
  struct Case {
    const char* what;
    const char* arguments;
    std::string prefix;
    const char* file;  // relative to the output folder
    const char* reason;
  };
  const Case cases[] = {
      {"the trace, halfway through the flight", "--duration 600", FileSizeLimit(200), "trace.csv", "File too large"},
      {"the map", "--duration 600 --no-trace", FileSizeLimit(60), "map.svg", "File too large"},
      {"the copy of the host folder", "--duration 5 big-settings.toml", FileSizeLimit(100),
       "host-folder/modules/pc/Thermara.txt", "File too large"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = "out" + std::to_string(++n);
    const Outcome o = Simhost("run --quiet --output " + folder + " " + c.arguments, c.prefix);
    EXPECT_EQ(o.status, 2) << c.what << "\n" << o.out << o.err;
    const fs::path file = Path() / folder / c.file;
    EXPECT_EQ(o.err, "simhost: " + file.string() + ": " + c.reason + "\n") << c.what;
    EXPECT_EQ(o.out.find("summary of"), std::string::npos) << c.what << ": the run went on\n" << o.out;
    // The copy keeps the shipped file it was about to write over; an output is not there at all.
    if (std::string(c.file).starts_with("host-folder/")) {
      EXPECT_EQ(
          testing_support::Slurp(file),
          testing_support::Slurp(fs::path(SIMHOST_SESSION_DIR) / fs::path(c.file).lexically_relative("host-folder")))
          << c.what;
    } else {
      EXPECT_FALSE(fs::exists(file)) << c.what;
    }
    EXPECT_TRUE(testing_support::PartialFiles(file.parent_path()).empty()) << c.what;
  }
}

TEST_F(WriteFailure, AFolderWhereTheSummaryGoesFailsTheRun) {
  // Long enough for the timeline's timed steps, so no warning comes first.
  ASSERT_LE(Simhost("run --quiet --duration 3 --output out").status, 1);
  // Made to look like simhost's own, so only the write itself can fail.
  fs::remove(Path() / "out" / "summary.txt");
  Write("out/summary.txt/.simhost", "");
  const Outcome o = Simhost("run --quiet --duration 3 --output out");
  EXPECT_EQ(o.status, 2) << o.out << o.err;
  EXPECT_EQ(o.err, "simhost: " + (Path() / "out" / "summary.txt").string() + ": Is a directory\n");
  EXPECT_TRUE(testing_support::PartialFiles(Path() / "out").empty());
}

}  // namespace
