// `simhost replay` as a user runs it: the default flight's own log made into
// a page that shows the climbs of that flight's summary, and every log or
// page it must not take, refused on one line with status 2 and nothing
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

// The page's data: the JSON inside its flight-data element.
nlohmann::json PageData(const std::string& page) {
  const std::string open = "<script id=\"flight-data\" type=\"application/json\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  const std::size_t end = page.find("</script>", from);
  if (end == std::string::npos) return {};
  return nlohmann::json::parse(page.substr(from, end - from));
}

class ReplayCommand : public ::testing::Test, protected testing_support::SimhostRun {};

// The page's climbs, in its data and among its events, are the summary's,
// found in the flight's own frames. The log keeps the first frame at or past
// each second and the analysis takes the turn rate over a second either
// side, so a climb's ends may move by a fix or two (the first fix is second
// 1, and the page's clock starts at it): 3 s. A gain then moves by what the
// glider climbs in those seconds at up to 500 fpm, and by a metre of
// rounding at each end: 30 ft.
TEST_F(ReplayCommand, TheDefaultFlightsLogShowsTheClimbsOfItsSummary) {
  ASSERT_LE(Simhost("run -q --output flight").status, 1);
  const Outcome o = Simhost("replay flight/flight.igc");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const nlohmann::json data = PageData(Slurp(Path() / "replay.html"));
  ASSERT_TRUE(data.is_object()) << "no flight data in the page";
  EXPECT_EQ(data.at("source"), "flight.igc");
  const nlohmann::json summary = nlohmann::json::parse(Slurp(Path() / "flight" / "summary.json"));
  const nlohmann::json& expected = summary.at("thermals");
  const nlohmann::json& climbs = data.at("climbs");
  ASSERT_GE(expected.size(), 2u);
  ASSERT_EQ(climbs.size(), expected.size());
  std::vector<double> eventTimes;
  for (const nlohmann::json& e : data.at("events")) {
    if (e.at(1) == "climb") eventTimes.push_back(e.at(0).get<double>());
  }
  ASSERT_EQ(eventTimes.size(), expected.size());
  for (std::size_t i = 0; i < climbs.size(); ++i) {
    const double start = expected[i].at("start_s").get<double>() - 1.0;
    EXPECT_NEAR(climbs[i].at(0).get<double>(), start, 3.0) << "climb " << i + 1;
    EXPECT_NEAR(climbs[i].at(1).get<double>(), expected[i].at("end_s").get<double>() - 1.0, 3.0) << "climb " << i + 1;
    EXPECT_NEAR(climbs[i].at(2).get<double>(), expected[i].at("gain_ft").get<double>(), 30.0) << "climb " << i + 1;
    EXPECT_EQ(eventTimes[i], climbs[i].at(0).get<double>()) << "climb " << i + 1 << ": its event at its start";
  }

  // Again over its own page, and to a page named elsewhere.
  EXPECT_EQ(Simhost("replay flight/flight.igc").status, 0);
  EXPECT_EQ(Simhost("replay -o flight/page.html flight/flight.igc").status, 0);
  EXPECT_TRUE(PageData(Slurp(Path() / "flight" / "page.html")).is_object());
  EXPECT_TRUE(testing_support::PartialFiles(Path()).empty());
}

TEST_F(ReplayCommand, BadLogsAndPagesAreRefusedOnOneLineAndNothingIsWritten) {
  const std::string fix = "B1200004500000N00700000EA0050000512\r\n";
  Write("good.igc", "AXSH001\r\n" + fix);
  Write("theirs.html", "<!DOCTYPE html>\n<p>my own page</p>\n");
  Write("short.igc", "AXSH001\r\nHFDTE010203\r\n" + fix + "B1200014500000N00700000EA00500\r\n");
  Write("binary.igc", std::string("AXSH001\r\n\x7f"
                                  "ELF\x01\x02\r\n",
                                  13) +
                          fix);
  Write("backwards.igc", "AXSH001\r\nB1300004500000N00700000EA0050000512\r\n" + fix);
  Write("empty.igc", "");
  fs::create_directory(Path() / "folder.igc");
  fs::create_directory(Path() / "folder.html");
  fs::create_symlink("theirs.html", Path() / "link.html");
  struct Case {
    const char* arguments;
    const char* message;  // the whole of what simhost says
  };
  const Case cases[] = {
      {"replay short.igc", "simhost: short.igc: line 4: a fix (B record) is 35 characters or more, this one 30\n"},
      {"replay binary.igc", "simhost: binary.igc: line 2: holds a control character (byte 127): this is no IGC file\n"},
      {"replay backwards.igc", "simhost: backwards.igc: line 3: the fix's time goes back from the fix before it\n"},
      {"replay empty.igc", "simhost: empty.igc: no fix (B record) in it\n"},
      {"replay missing.igc", "simhost: missing.igc: does not exist\n"},
      {"replay folder.igc", "simhost: folder.igc: is a folder\n"},
      {"replay -o theirs.html good.igc",
       "simhost: -o theirs.html: is not a replay page simhost wrote; move it away or choose another name\n"},
      {"replay -o good.igc good.igc", "simhost: -o good.igc: is the log the page is made from\n"},
      {"replay -o folder.html good.igc",
       "simhost: -o folder.html: is a folder; simhost writes a replay page only over one it wrote\n"},
      {"replay -o link.html good.igc",
       "simhost: -o link.html: is a link; simhost writes a replay page only over one it wrote\n"},
      {"replay", "simhost: log is required; see simhost replay --help\n"},
  };
  const auto before = testing_support::Fingerprint(Path());
  for (const Case& c : cases) {
    const Outcome o = Simhost(c.arguments);
    EXPECT_EQ(o.status, 2) << c.arguments;
    EXPECT_EQ(o.err, c.message) << c.arguments;
    EXPECT_EQ(o.out, "") << c.arguments;
  }
  EXPECT_EQ(testing_support::Fingerprint(Path()), before) << "a refused replay wrote or changed a file";
}

}  // namespace
