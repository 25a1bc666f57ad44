// The flight as scored, in the summary and in summary.json: a made-up flight
// that sets out on a task, its task figures and contest distances printed,
// and the JSON valid against the shipped schema with the task in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/simhost/flight_fixture.h"
#include "tests/support/host_fixture.h"
#include "tools/simhost/report/summary.h"
#include "tools/simhost/report/summary_json.h"

namespace {

// The task is set after the record is filled, since assigning the whole record would overwrite it.
// Each call returns a new result, so a test can change its own.
simhost::flight::FlightResult TaskFlight() {
  simhost::flight::FlightResult r;
  r.record = simhost_test::SyntheticFlight();
  r.record.task = simhost_test::SyntheticTask();
  return r;
}

TEST(ScoredSummary, PrintsTheTaskAsFlownAndTheContestDistances) {
  const simhost::flight::FlightResult r = TaskFlight();
  const simhost::analysis::FlightAnalysis a = simhost::analysis::AnalyseFlight(r.record);
  char* text = nullptr;
  std::size_t size = 0;
  // The stream grows its own buffer. text and size can be relied on only after a flush or the
  // fclose below, so the string is built after closing, and the buffer is the caller's to free.
  std::FILE* out = ::open_memstream(&text, &size);
  simhost::report::WriteSummary(r, a, out);
  std::fclose(out);
  const std::string summary(text, size);
  std::free(text);
  EXPECT_NE(summary.find("  task, scored from the track: "), std::string::npos) << summary;
  EXPECT_NE(summary.find("not finished"), std::string::npos) << summary;
  // Four named points make three legs, and each leg is looked for by its two ends.
  for (const char* leg : {"Line - Thermal", "Thermal - Farm", "Farm - Field"})
    EXPECT_NE(summary.find(leg), std::string::npos) << leg;
  EXPECT_NE(summary.find("free distance via up to three turnpoints: "), std::string::npos) << summary;
  EXPECT_NE(summary.find("flat triangle: "), std::string::npos) << summary;

  // The same track without its task, so a difference in the analysis comes from the task alone.
  simhost::flight::FlightResult plain = TaskFlight();
  plain.record.task.reset();
  const simhost::analysis::FlightAnalysis b = simhost::analysis::AnalyseFlight(plain.record);
  EXPECT_FALSE(b.task) << "no task, no task figures";
  EXPECT_TRUE(b.contest) << "contest distances for every free flight";
}

TEST(ScoredSummary, JsonHoldsTheTaskAndMatchesItsSchema) {
  const simhost::flight::FlightResult r = TaskFlight();
  std::ostringstream text;
  simhost::report::WriteSummaryJson(r, simhost::analysis::AnalyseFlight(r.record), text);
  const nlohmann::json j = nlohmann::json::parse(text.str());
  ASSERT_TRUE(j["task"].is_object());
  EXPECT_EQ(j["task"]["legs"].size(), 3u);
  // Of the two points between the line and the field, one has a time.
  EXPECT_EQ(j["task"]["turnpoints_s"].size(), 1u) << "the thermal reached, the farm not";
  EXPECT_FALSE(j["task"]["finished"].get<bool>());
  // An unfinished task has no speed, which is written as null and not as 0.
  EXPECT_TRUE(j["task"]["speed_kmh"].is_null());
  EXPECT_GT(j["contest"]["free_distance"]["distance_km"].get<double>(), 0.0);
  // A start, three turnpoints and a finish: 1 + 3 + 1 = 5.
  EXPECT_EQ(j["contest"]["free_distance"]["points"].size(), 5u);

  testing_support::ScratchFolder scratch;
  const std::string file = (scratch.Path() / "summary.json").string();
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // checker opens the file.
  std::ofstream(file) << text.str();
  const std::string check = "'" GLIDING_PYTHON3 "' '" GLIDING_SOURCE_DIR
                            "/tests/simhost/summary_json_check.py' --validate '" GLIDING_SOURCE_DIR
                            "/tools/simhost/summary.schema.json' '" +
                            file + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
