// The ground: square tiles of one size, each with an area code, a value and
// an elevation. Tiles never defined read as the default tile.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "frame/records.h"

namespace host::world {

// Row counts along x (north), column along y (east).
struct TileKey {
  std::int32_t row;
  std::int32_t column;
  auto operator<=>(const TileKey&) const = default;
};

struct Tile {
  std::int32_t areaCode = 0;
  float positionValue = 0.0f;
  double elevationFeet = 0.0;
};

class Terrain {
 public:
  // `tileArcSeconds` is the edge of a tile; a value that is not positive and finite means 60.
  explicit Terrain(double tileArcSeconds = 60.0);

  void SetTile(TileKey key, Tile tile);
  // The tile holding (x, y) in arc-seconds. Keys beyond the int32 range clamp to it; NaN gives 0.
  TileKey KeyAt(double x, double y) const;
  // Undefined tiles give the default tile.
  const Tile& TileAt(TileKey key) const;
  const Tile& TileAt(double x, double y) const;
  // Asked for every object every frame: one value, found without a lookup,
  // while every tile stands at the same elevation.
  double ElevationFeet(double x, double y) const {
    return uniformElevation_ ? defaultTile_.elevationFeet : TileAt(x, y).elevationFeet;
  }
  // The tile's low and high corners in arc-seconds, at the tile's elevation.
  std::pair<frame::Position, frame::Position> Corners(TileKey key) const;
  // The defined tiles of the 3×3 block centred on `centre`, in row-major order.
  std::vector<TileKey> DefinedAround(TileKey centre) const;
  double TileArcSeconds() const { return tileArcSeconds_; }
  // What undefined tiles read as from now on.
  void SetDefaultTile(Tile tile);

 private:
  // Bit for bit, so that a tile at -0 ft is not taken for one at 0 ft.
  static bool SameElevation(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  }
  void CheckUniform();

  double tileArcSeconds_;
  Tile defaultTile_{};
  std::map<TileKey, Tile> tiles_;
  bool uniformElevation_ = true;  // every defined tile at the default tile's elevation
};

}  // namespace host::world
