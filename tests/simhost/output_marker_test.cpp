// The output folder's marker, claimed again and again: its heading stays one
// line and is never taken for an entry, so a user's file of that name is
// not simhost's to replace.
#include "tools/simhost/output/output_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/host_fixture.h"
#include "tools/simhost/output/output_file.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputMarker, ItsHeadingIsNoEntryHoweverOftenTheFolderIsClaimed) {
  testing_support::ScratchFolder scratch;
  const fs::path out = scratch.Path() / "out", host = scratch.Path() / "host";
  fs::create_directories(host);
  for (int i = 0; i < 3; ++i) simhost::output::OutputFolder(out, host, {"summary.txt", "trace.csv"});
  const std::string marker = Slurp(out / simhost::output::kMarkerName);
  ASSERT_FALSE(marker.empty());
  ASSERT_EQ(marker[0], '#');
  // The heading, the run's identity once, then the entries alone.
  const std::string heading = marker.substr(0, marker.find('\n') + 1);
  const std::size_t entries = marker.find("\n", heading.size()) + 1;
  EXPECT_EQ(marker.substr(heading.size(), 9), "# run id ");
  EXPECT_EQ(marker.substr(entries), "summary.txt\ntrace.csv\n");

  // A file of the user's named as the heading is not simhost's.
  const std::string name = heading.substr(0, heading.size() - 1);
  std::ofstream(out / name) << "mine";
  EXPECT_THROW(simhost::output::OutputFolder(out, host, {name}), simhost::output::OutputError);
  EXPECT_EQ(Slurp(out / name), "mine");
}

}  // namespace
