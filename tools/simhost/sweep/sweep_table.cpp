/*
 * Gathers the runs' exit statuses and summaries into rows and writes them as CSV or JSON. Collect
 * reads the files at the paths the plan gives and merges the keys of all rows into one sorted
 * list. WriteCsv takes its columns from that list, while WriteJson gives each run only the figures
 * it has. Rows point into `plan.runs`, so the plan must outlive the table and its runs must not
 * move.
 */
#include "tools/simhost/sweep/sweep_table.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

namespace simhost::sweep {
namespace {

using nlohmann::json;

// The scalars of the summary, nested objects' keys joined with '.'; lists
// (each climb, each cruise, the notes) are left to the run's own summary.
void Flatten(const json& j, const std::string& prefix, std::map<std::string, Figure>& out) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string key = prefix + it.key();
    const json& v = it.value();
    Figure f;
    if (v.is_object()) {
      Flatten(v, key + ".", out);
      continue;
    }
    if (v.is_array()) continue;
    // The double serves the plot; the dumped text serves both tables, so an integer is written as
    // an integer.
    if (v.is_number()) {
      f.kind = Figure::Kind::kNumber;
      f.number = v.get<double>();
      f.text = v.dump();
    } else if (v.is_boolean()) {
      f.kind = Figure::Kind::kBool;
      f.text = v.get<bool>() ? "true" : "false";
    } else if (v.is_string()) {
      f.kind = Figure::Kind::kText;
      f.text = v.get<std::string>();
    }
    // A null arrives here with its kind and text untouched, so its key still gets a column, with
    // an empty field.
    out[key] = std::move(f);
  }
}

// A missing file, an empty one and one that does not begin with an integer all give no status.
std::optional<int> ReadStatus(const std::filesystem::path& file) {
  std::ifstream in(file);
  int status = 0;
  if (in >> status) return status;
  return std::nullopt;
}

std::string CsvField(const std::string& text) {
  // Quotes are doubled inside a quoted field: a,"b" becomes "a,""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

json FigureJson(const Figure& f) {
  switch (f.kind) {
    case Figure::Kind::kNumber:
      return json::parse(f.text);  // the summary's own digits
    case Figure::Kind::kBool:
      return f.text == "true";
    case Figure::Kind::kText:
      return f.text;
    case Figure::Kind::kNull:
      break;
  }
  return nullptr;
}

}  // namespace

bool Table::AllSucceeded() const {
  for (const Row& row : rows) {
    // An empty status is unequal to 0 too, so a run without one counts as not succeeded.
    if (row.status != 0) return false;
  }
  return true;
}

Table Collect(const Plan& plan) {
  Table table;
  std::set<std::string> keys;
  for (const Run& run : plan.runs) {
    Row row;
    row.run = &run;
    row.status = ReadStatus(RunStatus(plan, run));
    std::ifstream in(RunFolder(plan, run) / "summary.json", std::ios::binary);
    if (in) {
      // With exceptions off, broken JSON gives a discarded value that is no object. A summary cut
      // short thus leaves its row without figures and the other runs are still gathered.
      const json summary = json::parse(in, nullptr, false);
      if (summary.is_object()) Flatten(summary, "", row.figures);
    }
    for (const auto& [key, figure] : row.figures) keys.insert(key);
    table.rows.push_back(std::move(row));
  }
  table.figureKeys.assign(keys.begin(), keys.end());
  return table;
}

void WriteCsv(const Plan& plan, const Table& table, std::ostream& out) {
  out << "run";
  for (const Axis& axis : plan.axes) out << ',' << CsvField(axis.key);
  out << ",seed,calendar_time,exit_status";
  for (const std::string& key : table.figureKeys) out << ',' << CsvField(key);
  out << '\n';
  for (const Row& row : table.rows) {
    out << row.run->name;
    for (const auto& setting : row.run->settings) out << ',' << CsvField(setting.second);
    out << ',' << row.run->seed << ',' << row.run->calendarSeconds << ',';
    // The comma is already written, so a missing status leaves an empty field and the columns stay
    // in line; missing figures below work the same way.
    if (row.status) out << *row.status;
    for (const std::string& key : table.figureKeys) {
      out << ',';
      const auto found = row.figures.find(key);
      if (found != row.figures.end()) out << CsvField(found->second.text);
    }
    out << '\n';
  }
}

void WriteJson(const Plan& plan, const Table& table, std::ostream& out) {
  json runs = json::array();
  for (const Row& row : table.rows) {
    json r;
    r["run"] = row.run->name;
    json& settings = r["settings"] = json::object();
    for (const auto& [key, value] : row.run->settings) settings[key] = value;
    r["seed"] = row.run->seed;
    r["calendar_time"] = row.run->calendarSeconds;
    r["exit_status"] = row.status ? json(*row.status) : json(nullptr);
    json& figures = r["figures"] = json::object();
    for (const auto& [key, figure] : row.figures) figures[key] = FigureJson(figure);
    runs.push_back(std::move(r));
  }
  json j;
  j["scenario"] = plan.scenario.filename().string();
  j["seeds"] = plan.seeds;
  j["runs"] = std::move(runs);
  // Bytes that are not valid UTF-8, as a setting's value may hold, are written as the replacement
  // character; the default handler would throw.
  out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace simhost::sweep
