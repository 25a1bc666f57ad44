// simhost sweep as a user runs it: the runs flown in parallel processes, the
// same runs flown by GNU parallel from the jobs file and gathered with
// --collect, failed runs, and the mistakes refused before anything flies.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

class Sweep : public ::testing::Test, protected testing_support::SimhostRun {
 protected:
  // Flies the jobs file with GNU parallel in the scratch folder.
  int Parallel(const std::string& jobsFile) const {
    const std::string command = "cd '" + Path().string() + "' && '" SIMHOST_GNU_PARALLEL "' --will-cite -j2 < '" +
                                jobsFile + "' > parallel.txt 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

// The mean over the seeds of a column of sweep.csv, for each value of the
// swept setting in column 1, in the order they come.
std::vector<double> MeansBySetting(const std::string& csv, const std::string& column) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> header;
  for (std::istringstream cells(line); std::getline(cells, line, ',');) header.push_back(line);
  const std::size_t at = static_cast<std::size_t>(std::find(header.begin(), header.end(), column) - header.begin());
  std::vector<std::string> settings;
  std::map<std::string, std::vector<double>> values;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    for (std::istringstream row(line); std::getline(row, line, ',');) cells.push_back(line);
    if (cells.size() <= at) return {};
    if (values.find(cells[1]) == values.end()) settings.push_back(cells[1]);
    values[cells[1]].push_back(std::stod(cells[at]));
  }
  std::vector<double> means;
  for (const std::string& s : settings) {
    means.push_back(std::accumulate(values[s].begin(), values[s].end(), 0.0) / static_cast<double>(values[s].size()));
  }
  return means;
}

// Stronger thermals climb faster: the default session's average climb rises
// with thermara.lift over four calendar days, in the table and in the plot.
// Flown again by GNU parallel from the jobs file, the same flights give the
// same table.
TEST_F(Sweep, TheAverageClimbRisesWithTheLiftAndGnuParallelGivesTheSameTable) {
  if (std::string(SIMHOST_GNU_PARALLEL).empty()) GTEST_SKIP() << "no GNU parallel (tools/need-packages installs it)";
  const std::string args = "sweep '" GLIDING_SCENARIO "' --set thermara.lift=0.1,0.15,0.2 --seeds 4";
  const Outcome flown = Simhost(args + " -j4 -o 'in process'");
  ASSERT_EQ(flown.status, 0) << flown.err;
  EXPECT_NE(flown.out.find("flying 12 runs, 4 at a time"), std::string::npos) << flown.out;
  // Standard error is no terminal here: a plain line for each run.
  EXPECT_TRUE(std::regex_search(flown.err, std::regex("run 0[01][0-9]: exit 0 \\(12/12\\)\n$"))) << flown.err;
  const std::string csv = Slurp(Path() / "in process" / "sweep.csv");
  EXPECT_TRUE(
      std::regex_search(csv, std::regex("^run,thermara.lift,seed,calendar_time,exit_status,.*,average_climb_fpm,")));
  EXPECT_TRUE(std::regex_search(csv, std::regex("\n000,0.1,0,1700000000,0,[^\n]*\n001,0.1,1,1700000001,0,[^\n]*\n"
                                                "(.*\n){9}011,0.2,3,1700000003,0,[^\n]*\n$")))
      << csv;
  const std::vector<double> climbs = MeansBySetting(csv, "average_climb_fpm");
  ASSERT_EQ(climbs.size(), 3u) << csv;
  EXPECT_LT(climbs[0], climbs[1]);
  EXPECT_LT(climbs[1], climbs[2]);
  // The plot's dots stand higher (fewer pixels from the top) as the lift grows.
  const std::string svg = Slurp(Path() / "in process" / "sweep.svg");
  std::vector<double> dots;
  const std::regex dot("class=\"mean\" cx=\"[0-9.]+\" cy=\"([0-9.]+)\"");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), dot); m != std::sregex_iterator(); ++m) {
    dots.push_back(std::stod((*m)[1]));
  }
  ASSERT_EQ(dots.size(), 3u) << svg;
  EXPECT_GT(dots[0], dots[1]);
  EXPECT_GT(dots[1], dots[2]);

  // A folder with a quote and a space, which the jobs file must quote for the shell.
  const Outcome written = Simhost(args + " -o \"parallel's runs\" --jobs-file jobs.txt");
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_FALSE(fs::exists(Path() / "parallel's runs" / "runs" / "000"));  // nothing flown yet
  ASSERT_EQ(Parallel("jobs.txt"), 0) << Slurp(Path() / "parallel.txt");
  const Outcome collected = Simhost("sweep --collect \"parallel's runs\"");
  ASSERT_EQ(collected.status, 0) << collected.err;
  EXPECT_EQ(Slurp(Path() / "parallel's runs" / "sweep.csv"), csv);
  EXPECT_EQ(Slurp(Path() / "parallel's runs" / "sweep.json"), Slurp(Path() / "in process" / "sweep.json"));
  EXPECT_EQ(Slurp(Path() / "parallel's runs" / "sweep.svg"), svg);
}

// The README's cross-country sweep as it stands there, on one calendar day:
// two settings against each other, every flight round the task, and the
// task speed rising with the lift whatever the MacCready.
TEST_F(Sweep, TheReadmesTaskSpeedSweepFliesEveryCombinationRoundTheTask) {
  const std::string readme = Slurp(fs::path(GLIDING_SOURCE_DIR) / "README.md");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(readme, found,
                                std::regex("simhost (sweep scenarios/cross-country.toml [^\n]*\\\\\n"
                                           "\\s+[^\n]*--plot task.speed_kmh)\n")));
  std::string args = std::regex_replace(found[1].str(), std::regex("\\\\\n\\s+"), "");
  args = std::regex_replace(args, std::regex("scenarios/"), GLIDING_SOURCE_DIR "/scenarios/");
  args = std::regex_replace(args, std::regex("--seeds 4"), "--seeds 1");
  const Outcome flown = Simhost(args + " -j4 -q -o xc");
  ASSERT_EQ(flown.status, 0) << args << "\n" << flown.err;
  const std::string csv = Slurp(Path() / "xc" / "sweep.csv");
  EXPECT_TRUE(std::regex_search(csv, std::regex("^run,thermara.lift,pilot.mac_cready,seed,"))) << csv;
  const std::vector<double> speeds = MeansBySetting(csv, "task.speed_kmh");
  ASSERT_EQ(speeds.size(), 3u) << csv;
  EXPECT_LT(speeds[0], speeds[1]);
  EXPECT_LT(speeds[1], speeds[2]);
  EXPECT_TRUE(fs::exists(Path() / "xc" / "plot-task.speed_kmh.svg"));
}

// A flight cut short shows less than its scenario expects: each run's row
// keeps its exit status, and the sweep fails.
TEST_F(Sweep, ARunThatFailsIsARowWithItsStatusAndTheSweepExitsOne) {
  const Outcome o = Simhost("sweep '" GLIDING_SCENARIO "' --seeds 2 -d 30s -j2 -q -o cut");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(
      std::regex_search(o.err, std::regex("^run 000 \\(seed 0\\): exit 1, short of what the scenario expects; see "
                                          ".*/cut/runs/000.log\n"
                                          "run 001 \\(seed 1\\): exit 1, short of what the scenario expects; see "
                                          ".*/cut/runs/001.log\n$")))
      << o.err;
  const std::string csv = Slurp(Path() / "cut" / "sweep.csv");
  EXPECT_TRUE(std::regex_search(csv, std::regex("\n000,0,1700000000,1,[^\n]*\n001,1,1700000001,1,"))) << csv;
  EXPECT_NE(Slurp(Path() / "cut" / "runs" / "000.log"), "");
}

// Asked for a figure no summary holds, the tables are still written and the
// figures there are named.
TEST_F(Sweep, APlotOfAFigureNoRunHasNamesTheFiguresThereAre) {
  const Outcome o = Simhost("sweep '" GLIDING_SCENARIO "' -d 30s -q -o cut --plot average_climb");
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("simhost: --plot average_climb: no run has that figure; they have airborne_s, asked_s, "
                       "average_climb_fpm, "),
            std::string::npos)
      << o.err;
  EXPECT_TRUE(fs::exists(Path() / "cut" / "sweep.csv"));
}

TEST_F(Sweep, MistakesAreRefusedBeforeAnythingFlies) {
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--set thermara.lift",
       "simhost: --set thermara.lift: give a key, '=' and its values, as thermara.lift=0.1,0.2\n"},
      {"--set thermara.lift=0.1,,0.2", "simhost: --set thermara.lift=0.1,,0.2: an empty value\n"},
      {"--set flight.minutes=10 --set flight.minutes=20", "simhost: --set flight.minutes: given twice\n"},
      // The key table's own messages, which name the keys there are and the values a key takes.
      {"--set thermara.lfit=0.1,0.2", "simhost: --set thermara.lfit=0.1: unknown key; the keys are flight.minutes, "},
      {"--set flight.minutes=10,-5", "simhost: --set flight.minutes=-5: expected a number from 0 to "},
      {"--set flight.calendar_time=1,2",
       "simhost: --set flight.calendar_time=1,2: the seeds set each run's calendar time; give the scenario's "
       "flight.calendar_time and --seeds\n"},
      {"--plot ../x", "simhost: --plot ../x: a figure's key in summary.json, as average_climb_fpm\n"},
      {"--collect nowhere", "simhost: nowhere/sweep-plan.json: cannot be read; is this a sweep's folder?\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Simhost("sweep '" GLIDING_SCENARIO "' -o refused " + c.arguments);
    EXPECT_EQ(o.status, 2) << c.arguments;
    EXPECT_EQ(o.err.substr(0, c.message.size()), c.message) << c.arguments;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    EXPECT_FALSE(fs::exists(Path() / "refused")) << c.arguments;
  }
}

// A SIGTERM stops the sweep as it stops a run: no more runs start, the one
// flying is stopped and writes what it flew, and the table is written with
// the runs that never flew as rows without a status. (timeout signals the
// sweep alone: its group would be told twice.) Each run is long enough that
// no machine flies the last before the signal.
TEST_F(Sweep, StoppedItWritesTheTableOfWhatFlew) {
  const Outcome o = Simhost("sweep '" GLIDING_SCENARIO "' --seeds 6 -j2 -d 10h -q -o stopped",
                            "timeout --foreground --preserve-status -s TERM 1");
  EXPECT_EQ(o.status, 128 + 15) << o.err;
  const std::string csv = Slurp(Path() / "stopped" / "sweep.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7) << csv;
  EXPECT_TRUE(std::regex_search(csv, std::regex("\n005,5,1700000005,,[^\n]*\n$"))) << csv;
  EXPECT_NE(o.err.find("run 005 (seed 5): not flown"), std::string::npos) << o.err;
}

// The closing count tells runs short of what the scenario expects from
// failed ones; a grid of the largest size allowed is planned, one more run
// is refused.
TEST_F(Sweep, ItCountsShortAndFailedRunsApartAndPlansTheLargestGridAllowed) {
  const Outcome cut = Simhost("sweep '" GLIDING_SCENARIO "' --seeds 2 -d 30s -j2 -o cut");
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("2 runs: 0 complete, 2 short of what the scenario expects, 0 failed;"), std::string::npos)
      << cut.out;

  // 100 lifts times 100 flight lengths times 10 seeds.
  std::string lifts = "0", minutes = "1";
  for (int i = 1; i < 100; ++i) {
    lifts += ",0." + std::to_string(i / 10) + std::to_string(i % 10);
    minutes += "," + std::to_string(i + 1);
  }
  const std::string grid = "sweep '" GLIDING_SCENARIO "' --set thermara.lift=" + lifts +
                           " --set flight.minutes=" + minutes + " -q --jobs-file '" + (Path() / "jobs.txt").string() +
                           "' ";
  const Outcome largest = Simhost(grid + "--seeds 10 -o largest");
  EXPECT_EQ(largest.status, 0) << largest.err;
  const std::string jobs = Slurp(Path() / "jobs.txt");
  EXPECT_EQ(std::count(jobs.begin(), jobs.end(), '\n'), 100000);
  const Outcome over = Simhost(grid + "--seeds 11 -o over");
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("more than 100000 runs in the grid"), std::string::npos) << over.err;
}

}  // namespace
