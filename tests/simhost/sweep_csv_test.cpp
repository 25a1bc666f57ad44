// sweep.csv read back by a CSV reader other than our own (Python's csv):
// every header, setting and figure comes back as it was, whatever commas,
// quotes, carriage returns and line feeds it holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tools/simhost/sweep/sweep_plan.h"
#include "tools/simhost/sweep/sweep_table.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Python's reading of the file: fields apart by 0x1f, rows by 0x1e.
Rows ReadBack(const fs::path& csv, const fs::path& scratch) {
  const fs::path out = scratch / "read.txt", errors = scratch / "python.txt";
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f, open(sys.argv[2], 'w', newline='', "
      "encoding='utf-8') as o:\n"
      "    o.write('\\x1e'.join('\\x1f'.join(row) for row in csv.reader(f, strict=True)))\n";
  std::ofstream(scratch / "read.py") << script;
  const std::string command = "'" GLIDING_PYTHON3 "' '" + (scratch / "read.py").string() + "' '" + csv.string() +
                              "' '" + out.string() + "' 2>'" + errors.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << Slurp(errors);
  Rows rows(1);
  std::string field;
  for (const char c : Slurp(out)) {
    if (c == '\x1f' || c == '\x1e') {
      rows.back().push_back(field);
      field.clear();
      if (c == '\x1e') rows.emplace_back();
    } else {
      field += c;
    }
  }
  rows.back().push_back(field);
  return rows;
}

TEST(SweepCsv, EveryFieldComesBackThroughAnotherReader) {
  testing_support::ScratchFolder scratch;
  const std::vector<std::string> hard{
      "plain", "a,b", "say \"hi\"", "a quote\" alone", "\"", "line\nfeed", "carriage\rreturn", "both\r\nat once",
      "\"quoted, with a comma\"", "trailing,", "", " spaced ",
      // What a spreadsheet would run as a formula comes back led by a quote
      // mark; a number stays a number.
      "=1+2", "+cmd", "-x", "@sum(A1)", "\tlead", "\rlead", "-1.5", "a=b",
  };
  const auto back = [](const std::string& text) {
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    return formula && text != "-1.5" ? "'" + text : text;
  };
  simhost::sweep::Plan plan;
  plan.scenario = "/s/default.toml";
  plan.folder = scratch.Path();
  plan.axes = {{"odd,\"key\"", hard}};
  plan.seeds = 1;
  plan.baseCalendarSeconds = 100;
  fs::create_directories(plan.folder / simhost::sweep::kRunsFolder);
  plan = simhost::sweep::MakePlan(plan);
  ASSERT_EQ(plan.runs.size(), hard.size());
  // Each run's summary holds the hard text as a figure, under a hard key too.
  const auto json = [](const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
      if (c == '\n') {
        quoted += "\\n";
      } else if (c == '\r') {
        quoted += "\\r";
      } else if (c == '\t') {
        quoted += "\\t";
      } else {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
      }
    }
    return quoted + "\"";
  };
  for (std::size_t i = 0; i < plan.runs.size(); ++i) {
    std::ofstream(RunStatus(plan, plan.runs[i])) << "0";
    fs::create_directories(RunFolder(plan, plan.runs[i]));
    std::ofstream(RunFolder(plan, plan.runs[i]) / "summary.json")
        << "{\"scenario\": " << json(hard[i]) << ", \"a, \\\"b\\\"\": 1.5}";
  }
  const simhost::sweep::Table table = simhost::sweep::Collect(plan);
  const fs::path csv = scratch.Path() / "sweep.csv";
  {
    std::ofstream out(csv, std::ios::binary);
    simhost::sweep::WriteCsv(plan, table, out);
  }
  const Rows rows = ReadBack(csv, scratch.Path());
  ASSERT_EQ(rows.size(), hard.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"run", "odd,\"key\"", "seed", "calendar_time", "exit_status",
                                               "a, \"b\"", "scenario"}));
  for (std::size_t i = 0; i < hard.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "row " << i + 1);
    ASSERT_EQ(rows[i + 1].size(), 7u);
    EXPECT_EQ(rows[i + 1][0], plan.runs[i].name);
    EXPECT_EQ(rows[i + 1][1], back(hard[i]));
    EXPECT_EQ(rows[i + 1][4], "0");
    EXPECT_EQ(rows[i + 1][5], "1.5");
    EXPECT_EQ(rows[i + 1][6], back(hard[i]));
  }
}

}  // namespace
