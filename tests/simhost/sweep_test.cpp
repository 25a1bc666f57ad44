// simhost sweep as a user runs it: the runs flown in parallel processes, the
// same runs flown by GNU parallel from the jobs file and gathered with
// --collect, failed runs, and the mistakes refused before anything flies.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>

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

TEST_F(Sweep, FliesEverySeedAndGnuParallelFromTheJobsFileGivesTheSameTable) {
  if (std::string(SIMHOST_GNU_PARALLEL).empty()) GTEST_SKIP() << "no GNU parallel (tools/need-packages installs it)";
  const std::string args = "sweep '" GLIDING_SCENARIO "' --seeds 3";
  const Outcome flown = Simhost(args + " -j3 -o 'in process'");
  ASSERT_EQ(flown.status, 0) << flown.err;
  EXPECT_NE(flown.out.find("flying 3 runs, 3 at a time"), std::string::npos) << flown.out;
  // Standard error is no terminal here: a plain line for each run.
  EXPECT_TRUE(std::regex_search(flown.err, std::regex("run 00[0-2]: exit 0 \\(3/3\\)\n"))) << flown.err;
  const std::string csv = Slurp(Path() / "in process" / "sweep.csv");
  EXPECT_TRUE(std::regex_search(csv, std::regex("^run,seed,calendar_time,exit_status,.*,average_climb_fpm,")));
  EXPECT_TRUE(std::regex_search(csv, std::regex("\n000,0,1700000000,0,[^\n]*\n001,1,1700000001,0,[^\n]*\n"
                                                "002,2,1700000002,0,[^\n]*\n$")))
      << csv;

  // A folder with a quote and a space, which the jobs file must quote for the shell.
  const Outcome written = Simhost(args + " -o \"parallel's runs\" --jobs-file jobs.txt");
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_FALSE(fs::exists(Path() / "parallel's runs" / "runs" / "000"));  // nothing flown yet
  ASSERT_EQ(Parallel("jobs.txt"), 0) << Slurp(Path() / "parallel.txt");
  const Outcome collected = Simhost("sweep --collect \"parallel's runs\"");
  ASSERT_EQ(collected.status, 0) << collected.err;
  EXPECT_EQ(Slurp(Path() / "parallel's runs" / "sweep.csv"), csv);
  EXPECT_EQ(Slurp(Path() / "parallel's runs" / "sweep.json"), Slurp(Path() / "in process" / "sweep.json"));
  EXPECT_EQ(Slurp(Path() / "parallel's runs" / "sweep.svg"), Slurp(Path() / "in process" / "sweep.svg"));
}

// A flight cut short shows less than its scenario expects: each run's row
// keeps its exit status, and the sweep fails.
TEST_F(Sweep, ARunThatFailsIsARowWithItsStatusAndTheSweepExitsOne) {
  const Outcome o = Simhost("sweep '" GLIDING_SCENARIO "' --seeds 2 -d 30s -j2 -q -o cut");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(std::regex_search(o.err, std::regex("^run 000 \\(seed 0\\): exit 1; see .*/cut/runs/000.log\n"
                                                  "run 001 \\(seed 1\\): exit 1; see .*/cut/runs/001.log\n$")))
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
      {"--set thermara.lift", "simhost: --set thermara.lift: give a key, '=' and its values, as thermara.lift=0.1,0.2\n"},
      {"--set thermara.lift=0.1,,0.2", "simhost: --set thermara.lift=0.1,,0.2: an empty value\n"},
      {"--set flight.minutes=10 --set flight.minutes=20", "simhost: --set flight.minutes: given twice\n"},
      // The key table's own messages, which name the keys there are and the values a key takes.
      {"--set thermara.lfit=0.1,0.2", "simhost: --set thermara.lfit=0.1: unknown key; the keys are flight.minutes, "},
      {"--set flight.minutes=10,-5", "simhost: --set flight.minutes=-5: expected a number from 0 to "},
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

}  // namespace
