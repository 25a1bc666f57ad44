#include <string>

#include "tools/simhost/scenario/tables.h"

namespace simhost::scenario {

using namespace reading;

// A land as large as a day's flying and more, not a continent: its tiles are
// held in the world one by one.
constexpr std::int64_t kMostLandSide = 1000;
constexpr std::size_t kMostDrawn = 64;

Land ReadLand(const Value& table) {
  static constexpr const char* kWhere = "terrain.land";
  OnlyKeys(table, kWhere,
           {"seed", "first_row", "first_column", "rows", "columns", "thermal_share", "area_codes", "position_values"});
  Land land;
  land.seed = static_cast<std::uint64_t>(Integer(Need(table, "seed", kWhere), "terrain.land.seed", 0, INT64_MAX));
  land.firstRow = Int32(Need(table, "first_row", kWhere), "terrain.land.first_row");
  land.firstColumn = Int32(Need(table, "first_column", kWhere), "terrain.land.first_column");
  land.rows = static_cast<std::int32_t>(Integer(Need(table, "rows", kWhere), "terrain.land.rows", 1, kMostLandSide));
  land.columns =
      static_cast<std::int32_t>(Integer(Need(table, "columns", kWhere), "terrain.land.columns", 1, kMostLandSide));
  if (std::int64_t{land.firstRow} + land.rows - 1 > INT32_MAX ||
      std::int64_t{land.firstColumn} + land.columns - 1 > INT32_MAX) {
    Fail(table, kWhere, "the land runs past the last tile row or column");
  }
  land.thermalShare = NumberAt(table, "thermal_share", kWhere, 0.0, 1.0);

  const Value& codes = Need(table, "area_codes", kWhere);
  for (const Value& code : Array(codes, "terrain.land.area_codes", 0)) {
    const std::int32_t value = Int32(code, "terrain.land.area_codes");
    if (!MakesThermals(value)) {
      Fail(code, "terrain.land.area_codes",
           std::to_string(value) +
               " makes no thermal; expected codes thermara places thermals on: 61, 123, 125, 131, 138, 139, 147, "
               "151, 176, 180, 183, 184 or 191");
    }
    land.areaCodes.push_back(value);
  }
  const Value& values = Need(table, "position_values", kWhere);
  for (const Value& value : Array(values, "terrain.land.position_values", 0)) {
    // Compared in single precision, as the host hands it over.
    land.positionValues.push_back(static_cast<float>(Number(value, "terrain.land.position_values", -1e30, 1e30)));
    if (!(land.positionValues.back() > kThermalPositionValue)) {
      Fail(value, "terrain.land.position_values", "a thermal forms only where the value is above 30380");
    }
  }
  if (land.areaCodes.empty() || land.areaCodes.size() > kMostDrawn) {
    Fail(codes, "terrain.land.area_codes", "expected 1 to 64 area codes");
  }
  if (land.positionValues.empty() || land.positionValues.size() > kMostDrawn) {
    Fail(values, "terrain.land.position_values", "expected 1 to 64 position values");
  }
  return land;
}

}  // namespace simhost::scenario
