// The land of thermals: the seeded pattern is the same wherever it runs,
// picks exactly the share asked for, stays inside its block and gives each
// thermal tile a code and a value from the lists.
#include "tools/simhost/scenario/land.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using simhost::scenario::Land;
using simhost::scenario::LandTile;
using simhost::scenario::ThermalTiles;

// Rows run from -5 to 6 and columns from 100 to 108, 108 tiles in all. The tests below write out
// those bounds and counts as plain numbers, so a change here must be carried into them.
Land SmallLand(std::uint64_t seed, double share) {
  Land land;
  land.seed = seed;
  land.firstRow = -5;
  land.firstColumn = 100;
  land.rows = 12;
  land.columns = 9;
  land.thermalShare = share;
  land.areaCodes = {61, 191};
  land.positionValues = {40000.0f, 50000.0f, 60000.0f};
  return land;
}

// Keeps the order of the tiles and drops their codes and values, so comparing two results compares
// where the tiles lie and in what order.
std::vector<std::pair<int, int>> Places(const std::vector<LandTile>& tiles) {
  std::vector<std::pair<int, int>> places;
  for (const LandTile& t : tiles) places.emplace_back(t.row, t.column);
  return places;
}

TEST(Land, TheShareIsExactAndEveryTileLiesInTheBlockWithAListedCodeAndValue) {
  // The count is rounded to the nearest tile: 0.01 of 108 is 1.08 and gives 1, while 0.999 is
  // 107.892 and gives all 108, the same as a share of 1.0.
  for (const double share : {0.0, 0.01, 0.25, 0.5, 0.999, 1.0}) {
    SCOPED_TRACE(share);
    const Land land = SmallLand(7, share);
    const std::vector<LandTile> tiles = ThermalTiles(land);
    EXPECT_EQ(tiles.size(), static_cast<std::size_t>(std::llround(share * 12 * 9)));
    std::set<std::pair<int, int>> distinct;
    for (const LandTile& t : tiles) {
      EXPECT_GE(t.row, -5);
      EXPECT_LE(t.row, 6);
      EXPECT_GE(t.column, 100);
      EXPECT_LE(t.column, 108);
      EXPECT_TRUE(t.areaCode == 61 || t.areaCode == 191) << t.areaCode;
      EXPECT_TRUE(t.positionValue == 40000.0f || t.positionValue == 50000.0f || t.positionValue == 60000.0f);
      distinct.insert({t.row, t.column});
    }
    EXPECT_EQ(distinct.size(), tiles.size()) << "a tile drawn twice";
  }
}

TEST(Land, ASeedGivesOneLandAndAnotherSeedAnother) {
  const Land land = SmallLand(7, 0.3);
  EXPECT_EQ(Places(ThermalTiles(land)), Places(ThermalTiles(land)));
  // Both lands have 32 tiles (0.3 of 108 is 32.4), so it is the places that must differ, not the
  // count.
  EXPECT_NE(Places(ThermalTiles(land)), Places(ThermalTiles(SmallLand(8, 0.3))));
  // The draws are the generator's own integers: these tiles on every platform.
  const std::vector<LandTile> tiles = ThermalTiles(SmallLand(1, 0.05));
  // 0.05 of 108 is 5.4, so 5 tiles. The assertion ends the test on any other count, which keeps
  // the loop below from indexing past the five expected entries.
  ASSERT_EQ(tiles.size(), 5u);
  // Row, column, area code, position value, ordered by row from the south and then by column.
  const LandTile expected[] = {
      {0, 104, 191, 60000}, {0, 105, 191, 40000}, {1, 107, 191, 50000}, {3, 108, 191, 50000}, {6, 105, 191, 50000}};
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(tiles[i].row, expected[i].row) << i;
    EXPECT_EQ(tiles[i].column, expected[i].column) << i;
    EXPECT_EQ(tiles[i].areaCode, expected[i].areaCode) << i;
    EXPECT_EQ(tiles[i].positionValue, expected[i].positionValue) << i;
  }
}

TEST(Land, EveryListedCodeAndValueIsDrawn) {
  std::set<int> codes;
  std::set<float> values;
  // A share of 1.0 draws for all 108 tiles, and the fixed seed makes the outcome the same on every
  // run.
  for (const LandTile& t : ThermalTiles(SmallLand(3, 1.0))) {
    codes.insert(t.areaCode);
    values.insert(t.positionValue);
  }
  EXPECT_EQ(codes.size(), 2u);
  EXPECT_EQ(values.size(), 3u);
}

TEST(LandGrid, ReadsNorthFirstWithCommentsAndPlainGround) {
  Land land;
  land.firstRow = 10;
  land.firstColumn = 20;
  // With one value in the list, every thermal tile must carry it; the grid text supplies only the
  // area codes.
  land.positionValues = {40000.0f};
  const std::string text =
      "# the north edge first\n"
      "61 . 62\n"
      "\n"
      ". .  191   # a comment after a row\r\n"
      "  # a comment alone\n";
  // No value returned means success, with the rows and columns filled into the land passed in.
  ASSERT_EQ(simhost::scenario::ReadLandGrid(text, "land.txt", land), std::nullopt);
  EXPECT_EQ(land.rows, 2);
  EXPECT_EQ(land.columns, 3);
  const std::vector<LandTile> tiles = ThermalTiles(land);
  ASSERT_EQ(tiles.size(), 3u);
  // South to north: the file's last row is the land's first.
  EXPECT_EQ(tiles[0].row, 10);
  EXPECT_EQ(tiles[0].column, 22);
  EXPECT_EQ(tiles[0].areaCode, 191);
  EXPECT_EQ(tiles[1].row, 11);
  EXPECT_EQ(tiles[1].column, 20);
  EXPECT_EQ(tiles[1].areaCode, 61);
  EXPECT_EQ(tiles[2].areaCode, 62) << "a code that makes no thermal is the grid's to give";
  EXPECT_EQ(tiles[2].positionValue, 40000.0f);
}

TEST(LandGrid, BadContentIsRefusedInOneLineNamingTheFileAndLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a word", "61 61\n61 hill\n", "land.txt:2: tile 2: expected an area code or '.', not \"hill\""},
      {"a fraction", "61.5\n", "land.txt:1: tile 1: expected an area code or '.', not \"61.5\""},
      {"past int32", "# x\n99999999999\n", "land.txt:2: tile 1: expected an area code"},
      {"a ragged row", "61 61 61\n\n61 61\n", "land.txt:3: 2 tiles, where the first row has 3"},
      {"no rows", "# only a comment\n\n", "land.txt: no row of tiles"},
  };
  for (const Case& c : cases) {
    Land land;
    land.positionValues = {40000.0f};
    const std::optional<std::string> problem = simhost::scenario::ReadLandGrid(c.text, "land.txt", land);
    ASSERT_TRUE(problem.has_value()) << c.what;
    // Matched as a part of the message, so an expected text may stop early, as the one for the
    // number past int32 does.
    EXPECT_NE(problem->find(c.expected), std::string::npos) << c.what << ": " << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos) << c.what;
  }
}

}  // namespace
