// A sweep's table and plot from run folders made here: what each run left
// (its status, its summary.json, or nothing) becomes its row, and the plot
// draws the mean over the seeds with their spread.
#include "tools/simhost/sweep/sweep_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/simhost/svg_check.h"
#include "tests/support/host_fixture.h"
#include "tools/simhost/sweep/sweep_plan.h"
#include "tools/simhost/sweep/sweep_plot.h"

namespace {

namespace fs = std::filesystem;
using simhost::sweep::Plan;

class SweepTable : public ::testing::Test {
 protected:
  Plan MakePlan(std::vector<simhost::sweep::Axis> axes, int seeds) {
    Plan plan;
    plan.scenario = "/s/default.toml";
    plan.folder = scratch_.Path();
    plan.axes = std::move(axes);
    plan.seeds = seeds;
    plan.baseCalendarSeconds = 100;
    fs::create_directories(plan.folder / simhost::sweep::kRunsFolder);
    return simhost::sweep::MakePlan(plan);
  }
  void Leave(const Plan& plan, std::size_t run, const char* status, const std::string& summary) {
    if (status != nullptr) std::ofstream(RunStatus(plan, plan.runs[run])) << status;
    if (summary.empty()) return;
    fs::create_directories(RunFolder(plan, plan.runs[run]));
    std::ofstream(RunFolder(plan, plan.runs[run]) / "summary.json") << summary;
  }
  testing_support::ScratchFolder scratch_;
};

TEST_F(SweepTable, ARowForEveryRunFlownFailedOrNeverFlown) {
  const Plan plan = MakePlan({{"thermara.lift", {"0.1", "0.2"}}}, 2);
  // Nested objects give dotted keys; lists stay in the run's own summary.
  Leave(plan, 0, "0\n",
        R"({"average_climb_fpm": 163.25, "complete": true, "scenario": "A, \"quoted\" one",
            "tow": {"release_s": 170.85}, "landing": null, "thermals": [{"gain_ft": 1}]})");
  Leave(plan, 1, "1\n", R"({"average_climb_fpm": 0, "complete": false, "tow": {"release_s": null}})");
  Leave(plan, 2, "2\n", "");  // refused before it flew: no summary
  // Run 3 never flew: neither status nor summary.
  const simhost::sweep::Table table = simhost::sweep::Collect(plan);
  std::ostringstream csv;
  simhost::sweep::WriteCsv(plan, table, csv);
  EXPECT_EQ(
      csv.str(),
      "run,thermara.lift,seed,calendar_time,exit_status,average_climb_fpm,complete,landing,scenario,tow.release_s\n"
      "000,0.1,0,100,0,163.25,true,,\"A, \"\"quoted\"\" one\",170.85\n"
      "001,0.1,1,101,1,0,false,,,\n"
      "002,0.2,0,100,2,,,,,\n"
      "003,0.2,1,101,,,,,,\n");
  EXPECT_FALSE(table.AllSucceeded());

  std::ostringstream json;
  simhost::sweep::WriteJson(plan, table, json);
  EXPECT_NE(json.str().find(R"("exit_status": null)"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find(R"("average_climb_fpm": 163.25)"), std::string::npos) << json.str();
  EXPECT_NE(json.str().find(R"("thermara.lift": "0.1")"), std::string::npos) << json.str();
}

// A text cell a spreadsheet would run as a formula is led by a quote mark;
// a number, a negative one too, stays a number.
TEST_F(SweepTable, TextsASpreadsheetWouldRunAreEscapedAndNumbersAreNot) {
  const Plan plan = MakePlan({{"user.heading", {"-5", "=1+2"}}}, 1);
  Leave(plan, 0, "0\n",
        R"j({"a": "=HYPERLINK(\"x\")", "b": "+1", "c": "-x", "d": "@SUM(A1)", "e": "\tx", "f": -3.5})j");
  Leave(plan, 1, "0\n", R"j({"a": "\rx", "b": "plain", "c": "-2e3", "f": -0})j");
  std::ostringstream csv;
  simhost::sweep::WriteCsv(plan, simhost::sweep::Collect(plan), csv);
  EXPECT_EQ(csv.str(),
            "run,user.heading,seed,calendar_time,exit_status,a,b,c,d,e,f\n"
            "000,-5,0,100,0,\"'=HYPERLINK(\"\"x\"\")\",'+1,'-x,'@SUM(A1),'\tx,-3.5\n"
            "001,'=1+2,0,100,0,\"'\rx\",plain,-2e3,,,0\n");
}

TEST_F(SweepTable, EveryRunWithStatusZeroIsASuccess) {
  const Plan plan = MakePlan({{"a", {"1"}}}, 2);
  Leave(plan, 0, "0", R"({"x": 1})");
  Leave(plan, 1, "0", R"({"x": 2})");
  EXPECT_TRUE(simhost::sweep::Collect(plan).AllSucceeded());
}

// The means' dots stand higher as the figure grows, and each bar runs from
// the lowest seed's value to the highest.
TEST_F(SweepTable, ThePlotShowsTheMeanAndTheSpreadOverTheSeeds) {
  const Plan plan = MakePlan({{"thermara.lift", {"0.1", "0.15", "0.2"}}}, 2);
  const double values[] = {100, 140, 200, 260, 300, 310};  // two seeds a value
  for (std::size_t i = 0; i < 6; ++i) Leave(plan, i, "0", "{\"average_climb_fpm\": " + std::to_string(values[i]) + "}");
  const simhost::sweep::Table table = simhost::sweep::Collect(plan);
  ASSERT_TRUE(simhost::sweep::HasNumber(table, "average_climb_fpm"));
  EXPECT_FALSE(simhost::sweep::HasNumber(table, "no_such_figure"));
  std::ostringstream svg;
  simhost::sweep::WriteSweepPlot(plan, table, "average_climb_fpm", svg);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg.str(), "sweep-plot"));

  const simhost_test::XmlDocument doc = simhost_test::ReadXml(svg.str());
  const auto dots = doc.All("circle", "mean");
  const auto bars = doc.All("line", "spread");
  ASSERT_EQ(dots.size(), 3u);
  ASSERT_EQ(bars.size(), 3u);
  // Pixels down from the top: the value 0 on the axis sits where y0 is, a
  // unit is `scale` pixels, both read off the first two dots.
  const double means[] = {120, 230, 305};
  const double scale = (dots[0]->Number("cy") - dots[1]->Number("cy")) / (means[1] - means[0]);
  const double y0 = dots[0]->Number("cy") + means[0] * scale;
  EXPECT_NEAR(dots[2]->Number("cy"), y0 - means[2] * scale, 0.2);
  EXPECT_LT(dots[0]->Number("cx"), dots[1]->Number("cx"));
  // 0.1 to 0.15 is as far as 0.15 to 0.2: the values stand at their numbers.
  EXPECT_NEAR(dots[1]->Number("cx") - dots[0]->Number("cx"), dots[2]->Number("cx") - dots[1]->Number("cx"), 0.2);
  for (std::size_t i = 0; i < 3; ++i) {
    const double low = std::min(values[2 * i], values[2 * i + 1]), high = std::max(values[2 * i], values[2 * i + 1]);
    const double top = std::min(bars[i]->Number("y1"), bars[i]->Number("y2"));
    const double bottom = std::max(bars[i]->Number("y1"), bars[i]->Number("y2"));
    EXPECT_NEAR(top, y0 - high * scale, 0.2) << i;
    EXPECT_NEAR(bottom, y0 - low * scale, 0.2) << i;
  }
}

// With two settings swept, each has its panel, and in each the other's values
// are lines of their own.
TEST_F(SweepTable, TwoSweptSettingsTwoPanelsALineForEachValueOfTheOther) {
  const Plan plan = MakePlan({{"a", {"1", "2", "3"}}, {"b", {"low", "high"}}}, 1);
  for (std::size_t i = 0; i < plan.runs.size(); ++i) {
    Leave(plan, i, "0", "{\"f\": " + std::to_string(i) + "}");
  }
  std::ostringstream svg;
  simhost::sweep::WriteSweepPlot(plan, simhost::sweep::Collect(plan), "f", svg);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg.str(), "sweep-two-settings"));
  const simhost_test::XmlDocument doc = simhost_test::ReadXml(svg.str());
  EXPECT_EQ(doc.All("text", "setting-title").size(), 2u);
  EXPECT_EQ(doc.All("g", "series").size(), 2u + 3u);  // a's panel: b=low, b=high; b's: a=1, 2, 3
  EXPECT_EQ(doc.All("circle", "mean").size(), 12u);
  std::vector<std::string> labels;
  for (const auto* t : doc.All("text", "series-label")) labels.push_back(t->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"b=low", "b=high", "a=1", "a=2", "a=3"}));
}

}  // namespace
