// The frame's platform layer: the generator and host-relative file paths.
#include "frame/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/numeric.h"
#include "tests/support/host_fixture.h"

namespace {

using frame::Random;
using testing_support::ScratchFolder;
using testing_support::WriteFile;

TEST(Random, MatchesTheClassicGeneratorSequence) {
  Random random;
  random.Seed(1);
  // One step from seed 1: 1 * 214013 + 2531011 = 2745024, and shifted right by 16 that is 41.
  EXPECT_EQ(random.Draw(), 41);
  EXPECT_EQ(random.Draw(), 18467);
  EXPECT_EQ(random.Draw(), 6334);
  EXPECT_EQ(random.Draw(), 26500);
  random.Seed(0);
  EXPECT_EQ(random.Draw(), 38);  // 2531011 >> 16
}

TEST(Random, StaysWithinFifteenBits) {
  Random random;
  random.Seed(0xffffffffu);
  for (int i = 0; i < 100000; ++i) {
    const int value = random.Draw();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

class HostPaths : public ::testing::Test {
 protected:
  // Host paths are resolved from the current folder, so each test works inside its own scratch
  // folder. The old folder is stored before the body changes it.
  HostPaths() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(scratch_.Path()); }
  // Runs before scratch_ is destroyed, so the process has left the folder by then.
  ~HostPaths() override { std::filesystem::current_path(previous_); }
  ScratchFolder scratch_;
  std::filesystem::path previous_;
};

TEST_F(HostPaths, ComponentsMatchWithoutRegardToCase) {
  WriteFile("MODULES/PC/Nimbra.xml", "n");
  WriteFile("MODULES/PC/Thermara.txt", "t");
  EXPECT_EQ(frame::ResolveHostPath("MODULES\\PC\\Nimbra.xml"), "MODULES/PC/Nimbra.xml");
  // Here the folders differ in case as well, so each component has to be matched by itself.
  EXPECT_TRUE(std::filesystem::exists(frame::ResolveHostPath("modules\\pc\\Thermara.txt")));
  EXPECT_TRUE(std::filesystem::exists(frame::ResolveHostPath("Modules/Pc/THERMARA.TXT")));
}

TEST_F(HostPaths, ExactNameWinsAndNewNamesKeepTheirSpelling) {
  // Needs a file system that tells case apart; otherwise both writes would go to one file.
  WriteFile("data/Abc.txt", "exact");
  WriteFile("data/abc.txt", "other");
  EXPECT_EQ(frame::ResolveHostPath("data//abc.txt"), "data/abc.txt");
  // The folder takes the spelling on disk, while the last component, which matches nothing, stays
  // as given.
  EXPECT_EQ(frame::ResolveHostPath("DATA//New.txt"), "data/New.txt");
}

// With no exact name, the smallest of the names that differ only in case,
// whatever order the folder lists them in.
TEST_F(HostPaths, SeveralCaseBlindMatchesGiveTheSmallestName) {
  // Upper case sorts before lower case in byte order, so MK.txt comes before Mk.txt and mK.txt.
  for (const char* name : {"data/mK.txt", "data/MK.txt", "data/Mk.txt"}) WriteFile(name, name);
  EXPECT_EQ(frame::ResolveHostPath("data//mk.txt"), "data/MK.txt");
  EXPECT_EQ(frame::ResolveHostPath("data//MK.TXT"), "data/MK.txt");
}

TEST_F(HostPaths, WriteThenDeleteThroughHostPaths) {
  // Opening for writing does not create folders, as the last check of this test shows with a null
  // result.
  std::filesystem::create_directory("data");
  std::FILE* file = frame::OpenHostFile("data//mk.txt", "w");
  ASSERT_NE(file, nullptr);
  std::fputs("<bgno>\n", file);
  std::fclose(file);
  EXPECT_TRUE(std::filesystem::exists("data/mk.txt"));
  EXPECT_TRUE(frame::DeleteHostFile("DATA\\MK.TXT"));
  EXPECT_FALSE(std::filesystem::exists("data/mk.txt"));
  // The file is already gone, so deleting it again reports false.
  EXPECT_FALSE(frame::DeleteHostFile("data//mk.txt"));
  EXPECT_EQ(frame::OpenHostFile("missing\\folder\\x.txt", "w"), nullptr);
}

}  // namespace

namespace {

// A bare cast of an out-of-range double is undefined; the frame saturates.
TEST(TruncateToInt32, TruncatesTowardZeroAndSaturates) {
  const struct {
    double value;
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
    // before the minus sign applies. NaN has no nearest end to saturate to and gives 0.
    std::int32_t expected;
  } cases[] = {
      {10.9, 10},
      {-10.9, -10},
      {0.9, 0},
      {-0.9, 0},
      {2147483646.9, 2147483646},  // just inside either end
      {-2147483647.9, -2147483647},
      {2147483647.0, 2147483647},
      {-2147483648.0, -2147483647 - 1},
      {2147483647.5, 2147483647},
      {1e12, 2147483647},
      {-1e12, -2147483647 - 1},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(frame::TruncateToInt32(c.value), c.expected) << c.value;
}

}  // namespace
