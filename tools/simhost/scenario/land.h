// A land of thermals: a block of tiles described, not listed. A seeded
// pattern picks which of its tiles make thermals, exactly the share asked
// for, and gives each one an area code and a position value drawn from the
// lists given. The other tiles read as the terrain's own. The same seed gives
// the same land on every platform: the draws are the generator's own
// integers, never a library's distributions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace simhost::scenario {

// The area codes on which thermara can place a thermal, and the position
// value a tile must exceed for the thermal to form there.
inline constexpr std::array<std::int32_t, 13> kThermalAreaCodes{61,  123, 125, 131, 138, 139, 147,
                                                                151, 176, 180, 183, 184, 191};
inline constexpr float kThermalPositionValue = 30380.0f;
bool MakesThermals(std::int32_t areaCode);

struct Land {
  std::uint64_t seed = 0;
  std::int32_t firstRow = 0;  // the south-west tile
  std::int32_t firstColumn = 0;
  std::int32_t rows = 0;                // northward
  std::int32_t columns = 0;             // eastward
  double thermalShare = 0.0;            // of its tiles, 0 to 1
  std::vector<std::int32_t> areaCodes;  // drawn for each thermal tile
  std::vector<float> positionValues;    // and its value
};

struct LandTile {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t areaCode = 0;
  float positionValue = 0.0f;
};

// The land's thermal tiles, round(share × rows × columns) of them, south
// to north and west to east.
std::vector<LandTile> ThermalTiles(const Land& land);

}  // namespace simhost::scenario
