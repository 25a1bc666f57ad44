/*
 * Keeps the ground as a sparse map of tiles and answers what lies at a position. A position
 * becomes a key by division and rounding down, and a key missing from the map gives the default
 * tile. Both setters maintain uniformElevation_, because ElevationFeet skips the lookup while it
 * is true.
 */
#include "host/world/terrain.h"

#include <cmath>
#include <limits>

namespace host::world {
namespace {

// Converting a double outside the int32 range is undefined, so both ends are tested before the
// cast, and NaN first because it fails both comparisons.
std::int32_t ClampedIndex(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  if (value <= kLowest) return std::numeric_limits<std::int32_t>::min();
  if (value >= kHighest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace

Terrain::Terrain(double tileArcSeconds)
    : tileArcSeconds_(std::isfinite(tileArcSeconds) && tileArcSeconds > 0.0 ? tileArcSeconds : 60.0) {}

void Terrain::SetTile(TileKey key, Tile tile) {
  tiles_[key] = tile;
  // One differing tile clears the flag. It is not set again here, as other tiles may still differ;
  // a false flag costs a lookup but gives the same elevation.
  if (!SameElevation(tile.elevationFeet, defaultTile_.elevationFeet)) uniformElevation_ = false;
}

void Terrain::SetDefaultTile(Tile tile) {
  defaultTile_ = tile;
  CheckUniform();
}

void Terrain::CheckUniform() {
  uniformElevation_ = true;
  for (const auto& [key, tile] : tiles_) {
    if (!SameElevation(tile.elevationFeet, defaultTile_.elevationFeet)) uniformElevation_ = false;
  }
}

TileKey Terrain::KeyAt(double x, double y) const {
  // Rounds down rather than towards zero: with 60 arc-second tiles, x = -1 belongs to row -1, not
  // to row 0 with x = 1.
  return {ClampedIndex(std::floor(x / tileArcSeconds_)), ClampedIndex(std::floor(y / tileArcSeconds_))};
}

const Tile& Terrain::TileAt(TileKey key) const {
  const auto found = tiles_.find(key);
  return found == tiles_.end() ? defaultTile_ : found->second;
}

const Tile& Terrain::TileAt(double x, double y) const { return TileAt(KeyAt(x, y)); }


std::pair<frame::Position, frame::Position> Terrain::Corners(TileKey key) const {
  const double elevation = TileAt(key).elevationFeet;
  const double x = key.row * tileArcSeconds_;
  const double y = key.column * tileArcSeconds_;
  return {{x, y, elevation}, {x + tileArcSeconds_, y + tileArcSeconds_, elevation}};
}

std::vector<TileKey> Terrain::DefinedAround(TileKey centre) const {
  // 64-bit steps so that a centre on the int32 edge does not overflow; keys past it do not exist.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  std::vector<TileKey> defined;
  for (std::int64_t row = std::int64_t{centre.row} - 1; row <= std::int64_t{centre.row} + 1; ++row) {
    for (std::int64_t column = std::int64_t{centre.column} - 1; column <= std::int64_t{centre.column} + 1; ++column) {
      if (row < kLowest || row > kHighest || column < kLowest || column > kHighest) continue;
      const TileKey key{static_cast<std::int32_t>(row), static_cast<std::int32_t>(column)};
      if (tiles_.contains(key)) defined.push_back(key);
    }
  }
  return defined;
}

}  // namespace host::world
