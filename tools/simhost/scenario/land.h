// A land of thermals: a block of tiles described, not listed. Either a
// seeded pattern picks which of its tiles make thermals, exactly the share
// asked for, and gives each an area code drawn from the list given; or a
// grid (a small text file of area codes) says each tile's code. Each coded
// tile's position value is drawn from the list given. The other tiles read
// as the terrain's own. The same seed gives the same land on every platform:
// the draws are the generator's own integers, never a library's distributions.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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
  // From a grid: rows × columns codes, south to north and west to east; none
  // for a tile that reads as the terrain's own. Empty for a seeded pattern.
  std::vector<std::optional<std::int32_t>> grid;
};

// A grid file's text: a line of area codes (or '.' for the terrain's own)
// per row of tiles, the northernmost first; '#' starts a comment, and lines
// with nothing else are skipped. Fills land.grid, rows and columns, or
// returns what is wrong as "file:line: problem".
std::optional<std::string> ReadLandGrid(const std::string& text, const std::string& file, Land& land);

struct LandTile {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::int32_t areaCode = 0;
  float positionValue = 0.0f;
};

// The land's coded tiles, south to north and west to east: from a pattern,
// round(share × rows × columns) of them; from a grid, those it codes.
std::vector<LandTile> ThermalTiles(const Land& land);

}  // namespace simhost::scenario
