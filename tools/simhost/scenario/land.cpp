/*
 * Turns a scenario's land into the list of tiles that carry an area code and a position value.
 * ReadLandGrid parses a map drawn as text into the Land; ThermalTiles then uses that grid, or
 * scatters tiles at random over the rows and columns when there is none. The random choices all
 * come from a generator started with the land's seed, so the same Land gives the same tiles. That
 * holds only while the number and order of the draws stay as they are.
 */
#include "tools/simhost/scenario/land.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace simhost::scenario {
namespace {

// splitmix64: small, fast, and the same sequence everywhere.
class LandDraws {
 public:
  explicit LandDraws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The arithmetic is meant to wrap at 64 bits, which unsigned integers do by definition. The
    // state moves by a fixed step; the mixing below works on a copy.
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

// Returns the problem as "file:line: what", or nothing on success. `land` is written only after
// the whole text has passed, so a failed read leaves it as it was.
std::optional<std::string> ReadLandGrid(const std::string& text, const std::string& file, Land& land) {
  std::vector<std::vector<std::optional<std::int32_t>>> rows;
  std::size_t lineNumber = 0;
  const auto problem = [&](const std::string& what) { return file + ":" + std::to_string(lineNumber) + ": " + what; };
  for (std::size_t start = 0; start < text.size();) {
    // A last line without a newline ends at the end of the text; start then passes it and the loop
    // stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::vector<std::optional<std::int32_t>> row;
    std::size_t at = 0;
    while (at < line.size()) {
      if (line[at] == ' ' || line[at] == '\t' || line[at] == '\r') {
        ++at;
        continue;
      }
      const std::size_t wordEnd = std::min(line.find_first_of(" \t\r", at), line.size());
      const std::string word = line.substr(at, wordEnd - at);
      at = wordEnd;
      if (word == ".") {
        row.emplace_back();
        continue;
      }
      std::int32_t code = 0;
      const auto [past, error] = std::from_chars(word.data(), word.data() + word.size(), code);
      // Both tests are needed: "12x" reads as 12 without an error but stops short of the end of
      // the word. A code too large for 32 bits fails the first.
      if (error != std::errc{} || past != word.data() + word.size()) {
        return problem("tile " + std::to_string(row.size() + 1) + ": expected an area code or '.', not \"" +
                       word.substr(0, 16) + "\"");
      }
      row.push_back(code);
    }
    // Blank and comment lines make no row, though they count for the line number.
    if (row.empty()) continue;
    if (row.size() > 1000) return problem("more than 1000 tiles in a row");
    if (!rows.empty() && row.size() != rows.front().size()) {
      return problem(std::to_string(row.size()) + " tiles, where the first row has " +
                     std::to_string(rows.front().size()));
    }
    if (rows.size() == 1000) return problem("more than 1000 rows");
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return file + ": no row of tiles";
  land.rows = static_cast<std::int32_t>(rows.size());
  land.columns = static_cast<std::int32_t>(rows.front().size());
  land.grid.clear();
  // The file's first line is the north.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) land.grid.insert(land.grid.end(), row->begin(), row->end());
  return std::nullopt;
}

std::vector<LandTile> ThermalTiles(const Land& land) {
  // A grid that holds only '.' is still a grid: it gives no tiles and does not fall back to the
  // random ones.
  if (!land.grid.empty()) {
    std::vector<LandTile> tiles;
    if (land.positionValues.empty()) return tiles;
    LandDraws draws(land.seed);
    for (std::size_t place = 0; place < land.grid.size(); ++place) {
      // An empty tile is skipped before the draw, so it uses up none of the sequence.
      if (!land.grid[place]) continue;
      // Places run along a row, then on to the next: with 3 columns, place 4 is row 1, column 1.
      // `columns` must be the width the grid was read with.
      const auto row = static_cast<std::int32_t>(place / std::size_t(land.columns));
      const auto column = static_cast<std::int32_t>(place % std::size_t(land.columns));
      tiles.push_back({land.firstRow + row, land.firstColumn + column, *land.grid[place],
                       land.positionValues[draws.Below(land.positionValues.size())]});
    }
    return tiles;
  }
  if (land.rows <= 0 || land.columns <= 0 || land.areaCodes.empty() || land.positionValues.empty()) return {};
  const std::uint64_t count = std::uint64_t(land.rows) * std::uint64_t(land.columns);
  // Rounded to the nearest tile: a share of 0.25 of 6 tiles is 1.5, so 2. The clamp keeps `wanted`
  // from exceeding `count`, so `count - i` below is at least 1.
  const auto wanted = static_cast<std::uint64_t>(std::llround(std::clamp(land.thermalShare, 0.0, 1.0) * double(count)));
  // The first `wanted` places of a shuffle that stops there.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  LandDraws draws(land.seed);
  for (std::uint64_t i = 0; i < wanted; ++i) std::swap(order[i], order[i + draws.Below(count - i)]);
  order.resize(wanted);
  // Back to the order of the map, so that tiles come out row by row and the draws below are dealt
  // in that order.
  std::sort(order.begin(), order.end());
  std::vector<LandTile> tiles;
  tiles.reserve(order.size());
  for (const std::uint32_t place : order) {
    LandTile tile;
    tile.row = land.firstRow + static_cast<std::int32_t>(place / std::uint32_t(land.columns));
    tile.column = land.firstColumn + static_cast<std::int32_t>(place % std::uint32_t(land.columns));
    // Two draws a tile, the area code before the position value; swapping them would change the
    // land a seed gives.
    tile.areaCode = land.areaCodes[draws.Below(land.areaCodes.size())];
    tile.positionValue = land.positionValues[draws.Below(land.positionValues.size())];
    tiles.push_back(tile);
  }
  return tiles;
}

}  // namespace simhost::scenario
