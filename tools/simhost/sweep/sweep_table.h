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
  std::optional<int> status;              // none when the run left no status
  bool logged = false;                    // its log is there: it was started
  bool summarised = false;                // its summary.json was read
  std::map<std::string, Figure> figures;  // by key; a nested one as "tow.release_s"
  std::string refused;                    // what of its files was not read, and why; empty for none
};

// What a row's run left, in words: "not flown", "exit 3", "flown after the
// sweep ended (no exit status)", ...; empty for a run that exited 0.
std::string HowItEnded(const Row& row);

struct Table {
  std::vector<Row> rows;                // in the plan's order
  std::vector<std::string> figureKeys;  // every key any row has, sorted
  bool AllSucceeded() const;            // every run flown, each with status 0
};

// Reads each run's status and summary.json; a run that wrote none has no
// figures. What the folder holds is not trusted: only regular files inside
// the sweep's folder are read, each of bounded size, the status a number,
// the summary nested at most kMostDepth deep; anything else is the row's
// `refused`, and the row is written without it.
inline constexpr std::size_t kMostSummaryBytes = std::size_t{16} << 20;
inline constexpr int kMostDepth = 64;
Table Collect(const Plan& plan);

void WriteCsv(const Plan& plan, const Table& table, std::ostream& out);
void WriteJson(const Plan& plan, const Table& table, std::ostream& out);

}  // namespace simhost::sweep
