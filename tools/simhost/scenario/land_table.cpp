/*
 * Builds a Land from the scenario's terrain.land table, throwing on the first entry that does not
 * hold up. ReadLand picks one of two sources by whether the table has a "grid" key: ReadGrid loads
 * a separate text file that settles the rows, columns and codes, while a seeded pattern takes its
 * size from the table and its share and codes through ReadPattern. Both ways meet again for the
 * extent check, which needs the size settled first, and for the position values, which either kind
 * of land must list.
 */
#include <string>

#include "host/files/input_file.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/scenario/tables.h"

namespace simhost::scenario {

namespace {

using namespace reading;

// A land as large as a day's flying and more, not a continent: its tiles are
// held in the world one by one.
constexpr std::int64_t kMostLandSide = 1000;
// Bounds both lists, the area codes and the position values; the two messages spell out 64, so
// change them along with it.
constexpr std::size_t kMostDrawn = 64;

// The seeded pattern's share and the codes it draws, each one thermara
// places thermals on.
void ReadPattern(const Value& table, Land& land) {
  land.thermalShare = NumberAt(table, "thermal_share", "terrain.land", 0.0, 1.0);
  const Value& codes = Need(table, "area_codes", "terrain.land");
  for (const Value& code : Array(codes, "terrain.land.area_codes", 0)) {
    const std::int32_t value = Int32(code, "terrain.land.area_codes");
    if (!MakesThermals(value)) {
      // The message names the codes by hand, so it must follow kThermalAreaCodes whenever that
      // list changes.
      Fail(code, "terrain.land.area_codes",
           std::to_string(value) +
               " makes no thermal; expected codes thermara places thermals on: 61, 123, 125, 131, 138, 139, 147, "
               "151, 176, 180, 183, 184 or 191");
    }
    land.areaCodes.push_back(value);
  }
  // Array was given 0, which asks for no fixed length, so an empty or overlong list is caught
  // here, after its entries.
  if (land.areaCodes.empty() || land.areaCodes.size() > kMostDrawn) {
    Fail(codes, "terrain.land.area_codes", "expected 1 to 64 area codes");
  }
}

// A grid file named by the scenario lies in its folder or below it.
bool InScenarioFolder(const std::filesystem::path& relative) {
  const std::string text = relative.generic_string();
  if (text.empty() || relative.is_absolute() || relative.has_root_name() ||
      text.find_first_of("\\:") != std::string::npos) {
    return false;
  }
  // A trailing slash, as in "lands/", gives an empty last part and is refused like a step up.
  for (const auto& part : relative) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

void ReadGrid(const Value& table, const std::filesystem::path& scenarioFile, Land& land) {
  const Value& named = Need(table, "grid", "terrain.land");
  const std::filesystem::path relative(Text(named, "terrain.land.grid"));
  if (!InScenarioFolder(relative)) {
    Fail(named, "terrain.land.grid", "expected a relative path inside the scenario's folder, without \"..\"");
  }
  // These keys would compete with what the grid file says, so they are refused, not ignored. A
  // seed stays allowed, since position values are still drawn for the coded tiles.
  for (const char* key : {"rows", "columns", "thermal_share", "area_codes"}) {
    if (const Value* v = Find(table, key)) Fail(*v, Join("terrain.land", key), "a grid gives its own; leave this out");
  }
  const std::filesystem::path file = scenarioFile.parent_path() / relative;
  const host::files::InputFile input = host::files::ReadInputFile(file);
  if (!input.text) Fail(named, "terrain.land.grid", file.string() + ": " + input.problem);
  // The problem already reads "file:line: problem" for the grid file, so it is thrown as it stands
  // and not tied to a value of the scenario.
  if (const std::optional<std::string> problem = ReadLandGrid(*input.text, file.string(), land)) {
    throw ScenarioError(*problem);
  }
}

}  // namespace

Land ReadLand(const reading::Value& table, const std::filesystem::path& scenarioFile) {
  using namespace reading;
  static constexpr const char* kWhere = "terrain.land";
  OnlyKeys(table, kWhere,
           {"seed", "grid", "first_row", "first_column", "rows", "columns", "thermal_share", "area_codes",
            "position_values"});
  Land land;
  const bool grid = Find(table, "grid") != nullptr;
  // A pattern must have a seed; with a grid it may be left out and stays 0.
  if (const Value* seed = grid ? Find(table, "seed") : &Need(table, "seed", kWhere)) {
    land.seed = static_cast<std::uint64_t>(Integer(*seed, "terrain.land.seed", 0, INT64_MAX));
  }
  land.firstRow = Int32(Need(table, "first_row", kWhere), "terrain.land.first_row");
  land.firstColumn = Int32(Need(table, "first_column", kWhere), "terrain.land.first_column");
  if (grid) {
    ReadGrid(table, scenarioFile, land);
  } else {
    land.rows = static_cast<std::int32_t>(Integer(Need(table, "rows", kWhere), "terrain.land.rows", 1, kMostLandSide));
    land.columns =
        static_cast<std::int32_t>(Integer(Need(table, "columns", kWhere), "terrain.land.columns", 1, kMostLandSide));
  }
  // Summed in 64 bits because the sum may not fit in 32: first_row 2147483000 with 1000 rows would
  // end at 2147483999, past 2147483647, and is refused.
  if (std::int64_t{land.firstRow} + land.rows - 1 > INT32_MAX ||
      std::int64_t{land.firstColumn} + land.columns - 1 > INT32_MAX) {
    Fail(table, kWhere, "the land runs past the last tile row or column");
  }
  if (!grid) ReadPattern(table, land);
  const Value& values = Need(table, "position_values", kWhere);
  for (const Value& value : Array(values, "terrain.land.position_values", 0)) {
    // Compared in single precision, as the host hands it over.
    land.positionValues.push_back(static_cast<float>(Number(value, "terrain.land.position_values", -1e30, 1e30)));
    // Strictly above, and after the cast: 30380.0005 rounds to 30380 in single precision and is
    // refused. The negated form would refuse a NaN too.
    if (!(land.positionValues.back() > kThermalPositionValue)) {
      Fail(value, "terrain.land.position_values", "a thermal forms only where the value is above 30380");
    }
  }
  if (land.positionValues.empty() || land.positionValues.size() > kMostDrawn) {
    Fail(values, "terrain.land.position_values", "expected 1 to 64 position values");
  }
  return land;
}

}  // namespace simhost::scenario
