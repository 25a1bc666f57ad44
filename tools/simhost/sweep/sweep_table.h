// A sweep's table: one row per run with its settings, seed, exit status and
// every figure of its summary.json, gathered from the runs' folders however
// they were flown; written as sweep.csv and sweep.json.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/simhost/sweep/sweep_plan.h"

namespace simhost::sweep {

// A figure as summary.json holds it: a number, true/false, a text, or absent.
struct Figure {
  enum class Kind { kNull, kNumber, kBool, kText } kind = Kind::kNull;
  double number = 0.0;
  std::string text;  // as written in the table
};

struct Row {
  const Run* run = nullptr;
  std::optional<int> status;              // none when the run left no status: it was not flown
  std::map<std::string, Figure> figures;  // by key; a nested one as "tow.release_s"
};

struct Table {
  std::vector<Row> rows;                // in the plan's order
  std::vector<std::string> figureKeys;  // every key any row has, sorted
  bool AllSucceeded() const;            // every run flown, each with status 0
};

// Reads each run's status and summary.json; a run that wrote none has no figures.
Table Collect(const Plan& plan);

void WriteCsv(const Plan& plan, const Table& table, std::ostream& out);
void WriteJson(const Plan& plan, const Table& table, std::ostream& out);

}  // namespace simhost::sweep
