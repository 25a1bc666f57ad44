/*
 * Checks a grid of square ground tiles: a position in arc-seconds is floored to a key, x giving
 * the row and y the column, and the key finds the tile set there or else the default. The
 * elevation tests change tiles and default step by step on one terrain, so the order of their
 * steps matters. The others cover a tile's corners and the list of defined tiles around a key, up
 * to the limits of 32-bit keys.
 */
#include "host/world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace host::world {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(TerrainKeyAt, FloorsIntoTiles) {
  struct Case {
    double x, y;
    TileKey expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Flooring, unlike truncation, puts -0.001 in row -1 and not 0, while -60.0 is still in -1 and
  // -60.001 falls in -2. Values beyond the key range stop at its ends, and nan gives 0.
  const Case cases[] = {
      {0.0, 0.0, {0, 0}},         {59.999, 60.0, {0, 1}},        {-0.001, -60.0, {-1, -1}}, {-60.001, 119.9, {-2, 1}},
      {600.0, -600.0, {10, -10}}, {1e300, -1e300, {kMax, kMin}}, {inf, -inf, {kMax, kMin}}, {nan, 61.0, {0, 1}},
  };
  const Terrain terrain;
  for (const Case& c : cases) {
    const TileKey key = terrain.KeyAt(c.x, c.y);
    EXPECT_EQ(key.row, c.expected.row) << c.x << ", " << c.y;
    EXPECT_EQ(key.column, c.expected.column) << c.x << ", " << c.y;
  }
}

TEST(TerrainKeyAt, UsesTileSizeAndRejectsNonPositiveOnes) {
  EXPECT_EQ(Terrain(10.0).KeyAt(25.0, -5.0), (TileKey{2, -1}));
  // A size of zero, below zero or nan falls back to 60 arc-seconds, so 59 stays in tile 0 and 61
  // is in tile 1.
  for (const double size : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
    const Terrain terrain(size);
    EXPECT_EQ(terrain.TileArcSeconds(), 60.0) << size;
    EXPECT_EQ(terrain.KeyAt(59.0, 61.0), (TileKey{0, 1})) << size;
  }
}

TEST(TerrainTileAt, DefinedTilesElseTheDefault) {
  Terrain terrain;
  // With 60 arc-second tiles this one covers x from -60 up to 0 and y from 120 up to 180, the
  // upper edges excluded.
  terrain.SetTile({-1, 2}, {7, 1.5f, 850.0});

  const Tile& defined = terrain.TileAt(-30.0, 150.0);
  EXPECT_EQ(defined.areaCode, 7);
  EXPECT_EQ(defined.positionValue, 1.5f);
  EXPECT_EQ(terrain.ElevationFeet(-0.5, 179.5), 850.0);

  const Tile& undefined = terrain.TileAt(TileKey{2, -1});
  EXPECT_EQ(undefined.areaCode, 0);
  EXPECT_EQ(undefined.positionValue, 0.0f);
  EXPECT_EQ(undefined.elevationFeet, 0.0);
  // Just past the tile's edge is the next tile.
  EXPECT_EQ(terrain.ElevationFeet(0.0, 150.0), 0.0);

  terrain.SetDefaultTile({3, 0.0f, 120.0});
  EXPECT_EQ(terrain.ElevationFeet(1e6, 1e6), 120.0);
  EXPECT_EQ(terrain.TileAt(TileKey{5, 5}).areaCode, 3);
  EXPECT_EQ(terrain.ElevationFeet(-30.0, 150.0), 850.0);
}

// The elevation is read without a lookup while all tiles share it: each
// change of a tile or of the default must still show where the ground differs,
// down to the sign of a zero.
TEST(TerrainTileAt, ElevationFollowsEveryChangeOfTheTiles) {
  Terrain terrain;
  // The first probe lies in tile {0, 0}, the second in {-1, 0}, which is never set and so shows
  // the default. Signs are compared apart because 0.0 == -0.0 holds.
  const auto expectGround = [&](double inside, double outside, const char* after) {
    EXPECT_EQ(std::signbit(terrain.ElevationFeet(30.0, 30.0)), std::signbit(inside)) << after;
    EXPECT_EQ(terrain.ElevationFeet(30.0, 30.0), inside) << after;
    EXPECT_EQ(std::signbit(terrain.ElevationFeet(-30.0, 30.0)), std::signbit(outside)) << after;
    EXPECT_EQ(terrain.ElevationFeet(-30.0, 30.0), outside) << after;
  };
  terrain.SetTile({0, 0}, {61, 0.0f, 0.0});
  expectGround(0.0, 0.0, "a tile as high as the default");
  // Tile and default now compare equal but differ in sign, so a plain == is not enough to decide
  // that they share one elevation.
  terrain.SetDefaultTile({0, 0.0f, -0.0});
  expectGround(0.0, -0.0, "a default at -0 ft");
  terrain.SetDefaultTile({0, 0.0f, 500.0});
  terrain.SetTile({0, 0}, {61, 0.0f, 500.0});
  expectGround(500.0, 500.0, "the tile raised to the default");
  terrain.SetTile({5, 5}, {61, 0.0f, 650.0});
  expectGround(500.0, 500.0, "another tile higher");
  EXPECT_EQ(terrain.ElevationFeet(330.0, 330.0), 650.0);
  // The default now matches tile {5, 5}, but tile {0, 0} is still at 500 and must not be taken for
  // level with them.
  terrain.SetDefaultTile({0, 0.0f, 650.0});
  expectGround(500.0, 650.0, "the default raised to the other tile");
}

TEST(TerrainCorners, SpanTheTileAtItsElevation) {
  Terrain terrain(30.0);
  terrain.SetTile({-1, 2}, {1, 0.0f, 420.0});
  const auto [a, b] = terrain.Corners({-1, 2});
  EXPECT_EQ(a.x, -30.0);
  EXPECT_EQ(a.y, 60.0);
  EXPECT_EQ(b.x, 0.0);
  EXPECT_EQ(b.y, 90.0);
  EXPECT_EQ(a.altitude, 420.0);
  EXPECT_EQ(b.altitude, 420.0);
  // The lower corner belongs to the tile itself; the upper one, at 0 and 90, is already in the
  // tile diagonally next to it.
  EXPECT_EQ(terrain.KeyAt(a.x, a.y), (TileKey{-1, 2}));
}

TEST(TerrainDefinedAround, RowMajorWithinTheBlock) {
  Terrain terrain;
  // Set out of order, with {2, 0} and {0, 2} two steps from the centre and so outside the 3 by 3
  // block.
  for (const TileKey key :
       {TileKey{1, 1}, TileKey{-1, 0}, TileKey{0, -1}, TileKey{0, 0}, TileKey{2, 0}, TileKey{0, 2}, TileKey{-1, 1}}) {
    terrain.SetTile(key, {});
  }
  const std::vector<TileKey> expected{{-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {1, 1}};
  EXPECT_EQ(terrain.DefinedAround({0, 0}), expected);
  EXPECT_TRUE(terrain.DefinedAround({10, 10}).empty());
}

TEST(TerrainDefinedAround, CentreOnTheKeyRangeEdge) {
  Terrain terrain;
  // The neighbours at kMax + 1 and kMin - 1 do not exist in 32 bits, so the block has to be cut at
  // the edge without overflowing or wrapping round.
  terrain.SetTile({kMax, kMin}, {});
  terrain.SetTile({kMax - 1, kMin + 1}, {});
  const std::vector<TileKey> expected{{kMax - 1, kMin + 1}, {kMax, kMin}};
  EXPECT_EQ(terrain.DefinedAround({kMax, kMin}), expected);
}

}  // namespace
}  // namespace host::world
