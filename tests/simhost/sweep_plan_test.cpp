// A sweep's grid, its runs' command lines and the jobs file's quoting, from
// plans made here; no run flies.
#include "tools/simhost/sweep/sweep_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tools/simhost/sweep/jobs_file.h"
#include "tools/simhost/sweep/progress.h"

namespace {

using simhost::sweep::Axis;
using simhost::sweep::Plan;
using simhost::sweep::SweepError;

TEST(SweepAxis, ReadsAKeyAndItsValues) {
  struct Case {
    const char* text;
    const char* key;
    std::vector<std::string> values;
  } cases[] = {
      {"thermara.lift=0.1,0.15,0.2", "thermara.lift", {"0.1", "0.15", "0.2"}},
      {"flight.minutes=30", "flight.minutes", {"30"}},
      // The first '=' ends the key; a weather key's path holds ':'.
      {"nimbra.PARAMS:TIME_HOUR=10,12", "nimbra.PARAMS:TIME_HOUR", {"10", "12"}},
      {"k=a=b", "k", {"a=b"}},
  };
  for (const Case& c : cases) {
    const Axis axis = simhost::sweep::ParseAxis(c.text);
    EXPECT_EQ(axis.key, c.key) << c.text;
    EXPECT_EQ(axis.values, c.values) << c.text;
  }
}

// An empty value is refused wherever it stands, first, between two commas or last, and so is an
// empty key or a text without '='.
TEST(SweepAxis, RefusesAKeyOrValueMissing) {
  for (const char* text : {"", "thermara.lift", "=0.1", "thermara.lift=", "thermara.lift=0.1,,0.2",
                           "thermara.lift=0.1,", "thermara.lift=,0.1"}) {
    EXPECT_THROW(simhost::sweep::ParseAxis(text), SweepError) << text;
  }
}

// Two values by three make six combinations, so the plan has 6 * seeds runs. MakePlan fills in the
// runs from the fields set here. The scenario's path holds a space on purpose, for the tests of
// the arguments and of the quoting.
Plan TwoByThree(int seeds) {
  Plan plan;
  plan.program = "/opt/bin/simhost";
  plan.scenario = "/home/u/a session.toml";
  plan.folder = "/home/u/sw";
  plan.axes = {{"a", {"1", "2"}}, {"b", {"x", "y", "z"}}};
  plan.seeds = seeds;
  plan.baseCalendarSeconds = 1700000000;
  return simhost::sweep::MakePlan(plan);
}

TEST(SweepGrid, EveryCombinationTimesTheSeedsTheLastTurningFastest) {
  const Plan plan = TwoByThree(2);
  ASSERT_EQ(plan.runs.size(), 12u);
  std::vector<std::string> seen;
  for (const simhost::sweep::Run& run : plan.runs) {
    ASSERT_EQ(run.settings.size(), 2u);
    // The seed is added to the base time, so runs that share a seed share a calendar time whatever
    // their settings.
    EXPECT_EQ(run.calendarSeconds, 1700000000 + run.seed);
    seen.push_back(run.name + ":" + run.settings[0].second + run.settings[1].second + std::to_string(run.seed));
  }
  // The seed turns fastest, then b, then a. Run 009 is 1 * 6 + 1 * 2 + 1: the second a, the second
  // b and seed 1, hence 2y1.
  EXPECT_EQ(seen, (std::vector<std::string>{"000:1x0", "001:1x1", "002:1y0", "003:1y1", "004:1z0", "005:1z1", "006:2x0",
                                            "007:2x1", "008:2y0", "009:2y1", "010:2z0", "011:2z1"}));
}

TEST(SweepGrid, RefusesAKeySweptTwice) {
  Plan plan;
  plan.axes = {{"a", {"1"}}, {"a", {"2"}}};
  EXPECT_THROW(simhost::sweep::MakePlan(plan), SweepError);
}

// With 1001 runs the last index is 1000, so every name takes four digits. At three digits "1000"
// would sort before "999" and the names would no longer follow the order of the runs.
TEST(SweepGrid, RunNamesWidenPastAThousandRunsAndStillSort) {
  Plan plan;
  plan.axes = {{"a", std::vector<std::string>(1001, "1")}};
  plan.seeds = 1;
  plan = simhost::sweep::MakePlan(plan);
  EXPECT_EQ(plan.runs.front().name, "0000");
  EXPECT_EQ(plan.runs.back().name, "1000");
}

TEST(SweepRun, ItsCommandLineSetsEachValueAndItsSeedsCalendarTime) {
  Plan plan = TwoByThree(2);
  plan.durationSeconds = 600.0;
  // These are arguments for a program, not a shell's text, so the space in the scenario's path
  // stands unquoted. The time is the base plus seed 1.
  EXPECT_EQ(simhost::sweep::RunArguments(plan, plan.runs[9]),
            (std::vector<std::string>{"/opt/bin/simhost", "run", "/home/u/a session.toml", "--set", "a=2", "--set",
                                      "b=y", "-c", "1700000001", "-d", "600", "-q", "-o", "/home/u/sw/runs/009"}));
}

TEST(SweepPlanFile, ReadsBackTheSameRuns) {
  testing_support::ScratchFolder scratch;
  Plan plan = TwoByThree(3);
  // The folder is part of each run's -o argument, so it is set to where the plan file will stand
  // before the plan is written.
  plan.folder = scratch.Path();
  plan.durationSeconds = 90.5;
  std::ostringstream text;
  simhost::sweep::WritePlan(plan, text);
  const std::filesystem::path file = scratch.Path() / simhost::sweep::kPlanFile;
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs(text.str().c_str(), out);
  // Closing flushes the buffered text, which ReadPlan needs to find on disk.
  std::fclose(out);
  const Plan back = simhost::sweep::ReadPlan(file);
  ASSERT_EQ(back.runs.size(), plan.runs.size());
  for (std::size_t i = 0; i < plan.runs.size(); ++i) {
    // Comparing whole command lines covers the program, scenario, settings, calendar time,
    // duration and folder at once.
    EXPECT_EQ(simhost::sweep::RunArguments(back, back.runs[i]), simhost::sweep::RunArguments(plan, plan.runs[i]));
  }
}

TEST(SweepPlanFile, RefusesAFolderWithoutAPlan) {
  testing_support::ScratchFolder scratch;
  EXPECT_THROW(simhost::sweep::ReadPlan(scratch.Path() / simhost::sweep::kPlanFile), SweepError);
}

// What the shell makes of a quoted text is the text: nothing in it expands,
// splits, ends the command or redirects.
TEST(JobsFile, EveryArgumentReachesTheProgramAsItIs) {
  testing_support::ScratchFolder scratch;
  const std::vector<std::string> hostile = {"plain",
                                            "a b",
                                            "it's",
                                            "'",
                                            "''",
                                            "$(touch pwned)",
                                            "`touch pwned`",
                                            "a;touch pwned",
                                            "x > pwned",
                                            "\\",
                                            "\"q\"",
                                            "*",
                                            "~",
                                            "-n",
                                            "a\nb",
                                            ""};
  // The shell works inside the scratch folder, so a text that got loose would leave its "pwned"
  // there. printf repeats its format for each argument and ends each with a NUL, which shows a
  // split argument, keeps a newline inside one apart from an ending, and makes the empty one
  // visible.
  std::string command = "cd '" + scratch.Path().string() + "' && printf '%s\\0'";
  for (const std::string& text : hostile) command += " " + simhost::sweep::ShellQuoted(text);
  std::FILE* shell = ::popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::string printed;
  char chunk[256];
  // Appended by count, because the output holds NULs that would end a C string early.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, shell)) > 0;) printed.append(chunk, got);
  ASSERT_EQ(::pclose(shell), 0);
  std::string expected;
  // A char is added here; the string literal "\0" would count as empty and add nothing.
  for (const std::string& text : hostile) expected += text + '\0';
  EXPECT_EQ(printed, expected);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "pwned"));
}

TEST(JobsFile, ALineARunWithItsLogAndStatusBesideItsFolder) {
  const Plan plan = TwoByThree(1);
  std::ostringstream file;
  simhost::sweep::WriteJobsFile(plan, file);
  std::istringstream lines(file.str());
  std::string first;
  std::getline(lines, first);
  // The ';' lets the status be written after a failed run too, and 2>&1 comes after the log's
  // redirection so that both streams land in the log. No duration was set in this plan, so there
  // is no -d.
  EXPECT_EQ(first,
            "'/opt/bin/simhost' 'run' '/home/u/a session.toml' '--set' 'a=1' '--set' 'b=x' '-c' '1700000000' '-q' "
            "'-o' '/home/u/sw/runs/000' > '/home/u/sw/runs/000.log' 2>&1; echo $? > '/home/u/sw/runs/000.status'");
  const std::string text = file.str();
  // Two by three with one seed is six runs, and the last line ends in a newline as well.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

}  // namespace

namespace {

// The bar on a terminal: how many runs are done, how fast, how long the
// rest will take at that pace.
TEST(SweepProgress, TheBarShowsDoneTotalRateAndTimeLeft) {
  using simhost::sweep::Progress;
  // With nothing done there is no pace to reckon from, so rate and time left are omitted.
  EXPECT_EQ(Progress::BarText(0, 12, 0.0), "[..............................] 0/12");
  // 6 runs in 4 s is 1.50 a second, and the 6 left take 4 s more. Half of the bar's 30 places are
  // filled.
  EXPECT_EQ(Progress::BarText(6, 12, 4.0), "[###############...............] 6/12  1.50 runs/s  4 s left");
  // One run of 400 fills 0.075 of a place, so no mark shows yet. The 399 left at 0.50 a second
  // take 798 s, which is 13 min 18 s.
  EXPECT_EQ(Progress::BarText(1, 400, 2.0), "[..............................] 1/400  0.50 runs/s  13 min 18 s left");
  EXPECT_EQ(Progress::BarText(12, 12, 8.0), "[##############################] 12/12  1.50 runs/s  done");
}

}  // namespace
