#include "tools/simhost/scenario/land.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace simhost::scenario {
namespace {

// splitmix64: small, fast, and the same sequence everywhere.
class LandDraws {
 public:
  explicit LandDraws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1, from the high 32 bits; n is at most 2^32.
  std::uint64_t Below(std::uint64_t n) { return ((Next() >> 32) * n) >> 32; }

 private:
  std::uint64_t state_;
};

}  // namespace

bool MakesThermals(std::int32_t areaCode) {
  return std::find(kThermalAreaCodes.begin(), kThermalAreaCodes.end(), areaCode) != kThermalAreaCodes.end();
}

std::vector<LandTile> ThermalTiles(const Land& land) {
  if (land.rows <= 0 || land.columns <= 0 || land.areaCodes.empty() || land.positionValues.empty()) return {};
  const std::uint64_t count = std::uint64_t(land.rows) * std::uint64_t(land.columns);
  const auto wanted = static_cast<std::uint64_t>(std::llround(std::clamp(land.thermalShare, 0.0, 1.0) * double(count)));
  // The first `wanted` places of a shuffle that stops there.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  LandDraws draws(land.seed);
  for (std::uint64_t i = 0; i < wanted; ++i) std::swap(order[i], order[i + draws.Below(count - i)]);
  order.resize(wanted);
  std::sort(order.begin(), order.end());
  std::vector<LandTile> tiles;
  tiles.reserve(order.size());
  for (const std::uint32_t place : order) {
    LandTile tile;
    tile.row = land.firstRow + static_cast<std::int32_t>(place / std::uint32_t(land.columns));
    tile.column = land.firstColumn + static_cast<std::int32_t>(place % std::uint32_t(land.columns));
    tile.areaCode = land.areaCodes[draws.Below(land.areaCodes.size())];
    tile.positionValue = land.positionValues[draws.Below(land.positionValues.size())];
    tiles.push_back(tile);
  }
  return tiles;
}

}  // namespace simhost::scenario
