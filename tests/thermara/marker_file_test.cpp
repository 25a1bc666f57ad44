// The definition file a marker is created from, written in-process.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/entry.h"
#include "tests/support/host_fixture.h"
#include "thermara/markers.h"

namespace {

TEST(MarkerFile, NameGivesThePathAndLine13) {
  testing_support::ScratchFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  // The marker path is relative, so the working directory decides where the file lands.
  std::filesystem::current_path(folder.Path());
  std::filesystem::create_directory("data");

  char path[128];
  ASSERT_TRUE(thermara::MarkerPath("abc", path));
  EXPECT_STREQ(path, "data//abc.txt");
  ASSERT_TRUE(thermara::WriteMarkerFile("abc"));
  std::ifstream in("data/abc.txt", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text,
            "<bgno>\n<wobj>\nmobj\n<bgno>\n<flag>\n307509\n<detl>\n1\n<kmmd>\n<bgno>\n<modl>\nnorm\nabc\n"
            "<endo>\n<endo>\n<endo>\n");
  // Later tests in this binary would otherwise run inside the scratch folder.
  std::filesystem::current_path(previous);
}

TEST(MarkerFile, APathThatWouldNotFitIsRefused) {
  const std::string name(130, 'n');
  char path[128];
  EXPECT_FALSE(thermara::MarkerPath(name.c_str(), path));
  // The path takes 6 characters for data//, 4 for .txt and one for the terminating null, which
  // leaves 117 of the 128 for the name; 118 is one too many.
  EXPECT_TRUE(thermara::MarkerPath(std::string(117, 'n').c_str(), path));
  EXPECT_FALSE(thermara::MarkerPath(std::string(118, 'n').c_str(), path));
}

}  // namespace

// This test binary carries the thermal logic without its entries.
const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Thermal logic",
    .versionAndDate = "",
    .callbacks = {},
    .registered = {},
    .registeredCount = 0,
    .seedRandomInInit = false,
    .kill = nullptr,
};
