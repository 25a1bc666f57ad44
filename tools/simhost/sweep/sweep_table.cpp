#include "tools/simhost/sweep/sweep_table.h"

#include <charconv>
#include <ostream>
#include <set>
#include <string_view>
#include <system_error>

#include "host/files/input_file.h"
#include "tools/simhost/sweep/json_text.h"

namespace simhost::sweep {
namespace {

// The scalars of the summary, nested objects' keys joined with '.'; lists
// (each climb, each cruise, the notes) are left to the run's own summary,
// and the run's identity is no figure.
void Flatten(const JsonNode& j, const std::string& prefix, std::map<std::string, Figure>& out) {
  for (std::size_t i = 0; i < j.keys.size(); ++i) {
    const std::string key = prefix + j.keys[i];
    const JsonNode& v = j.items[i];
    Figure f;
    switch (v.kind) {
      case JsonNode::Kind::kObject:
        Flatten(v, key + ".", out);
        continue;
      case JsonNode::Kind::kArray:
        continue;
      case JsonNode::Kind::kInteger:
      case JsonNode::Kind::kFloat:
        f.kind = Figure::Kind::kNumber;
        f.number = v.number;
        f.text = v.text;  // the summary's own digits
        break;
      case JsonNode::Kind::kBool:
        f.kind = Figure::Kind::kBool;
        f.text = v.flag ? "true" : "false";
        break;
      case JsonNode::Kind::kString:
        f.kind = Figure::Kind::kText;
        f.text = v.text;
        break;
      case JsonNode::Kind::kNull:
        break;
    }
    if (key != "run_id") out[key] = std::move(f);
  }
}

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// The file, when it is one to read: it must lie in `folder` once links are
// followed (compared by device and inode). Throws the reason as text.
void CheckInside(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  const fs::path real = fs::canonical(file, error);
  if (error) throw std::string(error.message());
  for (fs::path at = real.parent_path();; at = at.parent_path()) {
    if (fs::equivalent(at, folder, error)) return;
    if (!at.has_relative_path()) break;
  }
  throw std::string("leads out of the sweep's folder");
}

// The text of a file of the run, or nothing when there is none; throws the
// reason as text for one that is there but may not be read.
std::optional<std::string> ReadRunFile(const fs::path& file, const fs::path& folder, std::size_t limit) {
  if (!Exists(file)) return std::nullopt;
  CheckInside(file, folder);
  host::files::InputFile read = host::files::ReadInputFile(file, limit);
  if (!read.text) throw read.problem;
  return std::move(read.text);
}

// A status as the sweep or the jobs file writes it: an exit status and a line end.
std::optional<int> StatusOf(const std::string& text) {
  int status = -1;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, status);
  const bool lineEnd = at == end || (at + 1 == end && *at == '\n');
  if (error != std::errc() || !lineEnd || status < 0 || status > 255) return std::nullopt;
  return status;
}

// A CSV field as a spreadsheet takes it: quoted where it must be, and a text
// that it would run as a formula (=, +, -, @, a tab or a CR first) led by a
// quote mark, as the injection guidance has it. Numbers are left as they are.
bool IsNumber(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && at == end;
}

std::string CsvField(const std::string& text) {
  std::string field = text;
  if (!IsNumber(field) && !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos)
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string FigureJson(const Figure& f) {
  switch (f.kind) {
    case Figure::Kind::kNumber:
    case Figure::Kind::kBool:
      return f.text;
    case Figure::Kind::kText:
      return JsonQuoted(f.text);
    case Figure::Kind::kNull:
      break;
  }
  return "null";
}

}  // namespace

bool Table::AllSucceeded() const {
  for (const Row& row : rows) {
    // An empty status is unequal to 0 too, so a run without one counts as not succeeded.
    if (row.status != 0) return false;
  }
  return true;
}

std::string HowItEnded(const Row& row) {
  if (row.status == 0) return "";
  if (row.status == 1) return "exit 1, short of what the scenario expects";
  if (row.status) return "exit " + std::to_string(*row.status);
  // Its status is the sweep's to write, so a run with none outlived its sweep.
  if (row.summarised) {
    const auto interrupted = row.figures.find("interrupted");
    const bool stopped = interrupted != row.figures.end() && interrupted->second.text == "true";
    return stopped ? "stopped when the sweep ended, what it flew written (no exit status)"
                   : "flown to its end after the sweep ended (no exit status)";
  }
  if (row.logged) return "ended with the sweep, writing nothing (no exit status)";
  return "not flown";
}

Table Collect(const Plan& plan) {
  Table table;
  std::set<std::string> keys;
  for (const Run& run : plan.runs) {
    Row row;
    row.run = &run;
    row.logged = Exists(RunLog(plan, run));
    const fs::path statusFile = RunStatus(plan, run);
    const fs::path summaryFile = RunFolder(plan, run) / "summary.json";
    try {
      if (const std::optional<std::string> text = ReadRunFile(statusFile, plan.folder, 64)) {
        row.status = StatusOf(*text);
        if (!row.status) throw std::string("is no exit status");
      }
    } catch (const std::string& why) {
      row.refused = statusFile.filename().string() + ": " + why;
    }
    try {
      if (const std::optional<std::string> text = ReadRunFile(summaryFile, plan.folder, kMostSummaryBytes)) {
        std::string problem;
        const std::optional<JsonNode> summary = ReadJson(*text, kMostDepth, problem);
        if (!summary) throw problem.starts_with("nested") ? problem : "is not JSON: " + problem;
        if (summary->kind != JsonNode::Kind::kObject) throw std::string("is not a flight's summary");
        Flatten(*summary, "", row.figures);
        row.summarised = true;
      }
    } catch (const std::string& why) {
      row.refused += (row.refused.empty() ? "" : "; ") + run.name + "/summary.json: " + why;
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
  out << "{\n  \"runs\": [";
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    out << (r == 0 ? "\n" : ",\n") << "    {\n      \"calendar_time\": " << row.run->calendarSeconds
        << ",\n      \"exit_status\": " << (row.status ? std::to_string(*row.status) : "null")
        << ",\n      \"figures\": {";
    bool first = true;
    for (const auto& [key, figure] : row.figures) {
      out << (first ? "\n" : ",\n") << "        " << JsonQuoted(key) << ": " << FigureJson(figure);
      first = false;
    }
    out << (first ? "}" : "\n      }") << ",\n      \"run\": " << JsonQuoted(row.run->name)
        << ",\n      \"seed\": " << row.run->seed << ",\n      \"settings\": {";
    first = true;
    for (const auto& [key, value] : row.run->settings) {
      out << (first ? "\n" : ",\n") << "        " << JsonQuoted(key) << ": " << JsonQuoted(value);
      first = false;
    }
    out << (first ? "}" : "\n      }") << "\n    }";
  }
  out << (table.rows.empty() ? "]" : "\n  ]") << ",\n  \"scenario\": " << JsonQuoted(plan.scenario.filename().string())
      << ",\n  \"seeds\": " << plan.seeds << "\n}\n";
}

}  // namespace simhost::sweep
