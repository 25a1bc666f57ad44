// The replay page of flown sessions read back as a browser would get it: its
// data against the flight's own trace, record and analysis, whatever the
// flight; its size; and nothing it needs outside the file.
#include "tools/simhost/replay/replay_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/flight/flight.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The analysis is made from result.record, and the page from the record and the analysis, so a
// check can hold the page against the very data it was written from.
struct ReplayedFlight {
  simhost::flight::FlightResult result;
  simhost::analysis::FlightAnalysis analysis;
  std::string page;
};

// Flies a shipped scenario in this process, its trace into `trace` unless
// empty, and makes its page as simhost run does.
ReplayedFlight FlyForReplay(const char* scenarioName, const testing_support::ScratchFolder& scratch,
                            std::optional<double> seconds, const fs::path& trace) {
  // The folders come from compile-time definitions: the scenarios from the source tree, the
  // plug-ins from the build. The host folder lies in the caller's scratch folder, which must
  // therefore outlive this call.
  simhost::scenario::Scenario scenario =
      simhost::scenario::ReadScenario(fs::path(GLIDING_SOURCE_DIR) / "scenarios" / scenarioName);
  // Replaces whatever calendar time the scenario gives, so a flight does not depend on the date it
  // is run.
  scenario.calendarSeconds = 1700000000;
  if (seconds) scenario.durationSeconds = *seconds;
  simhost::flight::FlightSettings settings;
  settings.pluginFolder = GLIDING_PLUGIN_DIR;
  settings.hostFolder = scratch.Path() / simhost::flight::kHostFolderName;
  // Declared outside the if because settings.trace keeps a bare pointer to the file inside this
  // optional: it has to live until Fly has returned. An empty path leaves both the optional and
  // the pointer unset.
  std::optional<simhost::output::OutputFile> traceFile;
  if (!trace.empty()) settings.trace = &traceFile.emplace(trace);
  ReplayedFlight flown{simhost::flight::Fly(scenario, settings), {}, {}};
  // Committed after the flight has written its last row and before this function returns, since
  // the caller then opens the trace by its path.
  if (traceFile) traceFile->Commit();
  flown.analysis = simhost::analysis::AnalyseFlight(flown.result.record);
  std::ostringstream page;
  // The track passed is the record's own, with every sample it kept, which is what the comparison
  // with the trace relies on.
  simhost::replay::WriteReplayPage(flown.result.record, flown.analysis, flown.result.record.track, "simhost run", page);
  flown.page = page.str();
  return flown;
}

// Gives a null value when the element is missing. A caller's at() on that throws, so a page
// without data fails its test and does not pass for an empty flight.
json PageData(const std::string& page) {
  static const std::string kOpen = "<script id=\"flight-data\" type=\"application/json\">";
  const std::size_t from = page.find(kOpen);
  if (from == std::string::npos) return json();
  const std::size_t to = page.find("</script>", from);
  return json::parse(page.substr(from + kOpen.size(), to - from - kOpen.size()));
}

// The data- attributes of the svg element of id `id`, as numbers.
std::map<std::string, double> SvgView(const std::string& page, const std::string& id) {
  // An id that is not found gives an empty map, which the callers catch by checking the number of
  // attributes. In the search [^>]* cannot cross a '>', so the svg and its id must be in one tag.
  std::smatch tag;
  std::map<std::string, double> view;
  if (!std::regex_search(page, tag, std::regex("<svg [^>]*id=\"" + id + "\"[^>]*>"))) return view;
  // A named copy, because the regex iterators below point into this string for as long as the loop
  // runs.
  const std::string text = tag.str();
  const std::regex attribute("data-([a-z0-9-]+)=\"([^\"]*)\"");
  for (auto a = std::sregex_iterator(text.begin(), text.end(), attribute); a != std::sregex_iterator(); ++a) {
    // The key loses its prefix: data-left="40" gives view["left"] = 40. A value that does not
    // begin with a number makes stod throw, so a data- attribute holding text on these elements
    // would break the test.
    view[(*a)[1]] = std::stod((*a)[2]);
  }
  return view;
}

// Undoes the page's delta coding. The first entry is a whole value and each later one a
// difference: [100, 50, 50] becomes 100, 150, 200. Whole numbers keep the sum from drifting over a
// long track.
std::vector<long long> RunningSum(const json& deltas) {
  std::vector<long long> values;
  long long sum = 0;
  for (const json& d : deltas) values.push_back(sum += d.get<long long>());
  return values;
}

// x and y are the trace's columns in arcseconds: x runs north and y runs east, the reverse of a
// page's axes.
struct TraceRow {
  double seconds, x, y;
};

std::vector<TraceRow> ReadTrace(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // the header: frame, time_s, frame_s, phase, x_arcsec, y_arcsec, ...
  std::vector<TraceRow> rows;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    // Six cells reach as far as y_arcsec; the rest of the row is left unread. Cells 1, 4 and 5 are
    // used, so a change in the order of the trace's columns must be followed here.
    std::string cell[6];
    for (std::string& c : cell) std::getline(cells, c, ',');
    rows.push_back({std::stod(cell[1]), std::stod(cell[4]), std::stod(cell[5])});
  }
  return rows;
}

// The track, decoded, against the trace's frames at the same times, placed
// with the view the map publishes; a sample in every second of the flight.
void ExpectTrackOnTheTrace(const std::string& page, const std::vector<TraceRow>& trace) {
  // An ASSERT that fails in here leaves this function alone; the calling test goes on to its next
  // check.
  const json data = PageData(page);
  const std::map<std::string, double> v = SvgView(page, "map");
  // The eight numbers are the ones used below: origin-x, origin-y, feet-per-arcsecond, left, top,
  // west, north and scale.
  ASSERT_EQ(v.size(), 8u);
  const json& track = data.at("track");
  const std::vector<long long> t = RunningSum(track.at("t")), x = RunningSum(track.at("x")),
                               y = RunningSum(track.at("y"));
  ASSERT_EQ(t.size(), track.at("n").get<std::size_t>());
  ASSERT_EQ(x.size(), t.size());
  ASSERT_EQ(y.size(), t.size());
  ASSERT_FALSE(trace.empty());
  // Moves forward only, as both lists rise in time, so the whole track is matched in one pass over
  // the trace.
  std::size_t row = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Samples hold centiseconds, up to 0.005 s from their frame's time; 0.006 allows for that
    // rounding. The frame at 1/60 s is stored as 2, read as 0.02, and is 0.0033 s away. At 60
    // frames a second the next frame is too far off to match by mistake.
    const double seconds = static_cast<double>(t[i]) / 100.0;
    while (row < trace.size() && trace[row].seconds < seconds - 0.006) ++row;
    ASSERT_LT(row, trace.size()) << "no frame of the trace at " << seconds << " s";
    ASSERT_NEAR(trace[row].seconds, seconds, 0.006);
    const double east = (trace[row].y - v.at("origin-y")) * v.at("feet-per-arcsecond");
    const double north = (trace[row].x - v.at("origin-x")) * v.at("feet-per-arcsecond");
    const double px = v.at("left") + (east - v.at("west")) * v.at("scale");
    // Page y grows downward, so the distance is taken from the north edge; px grows eastward from
    // the west edge.
    const double py = v.at("top") + (v.at("north") - north) * v.at("scale");
    // Positions are stored in tenths of a page unit, so rounding alone may move one by 0.05.
    ASSERT_NEAR(static_cast<double>(x[i]) / 10.0, px, 0.1) << "at " << seconds << " s";
    ASSERT_NEAR(static_cast<double>(y[i]) / 10.0, py, 0.1) << "at " << seconds << " s";
  }
  EXPECT_NEAR(data.at("start").get<double>(), trace.front().seconds, 1e-4);
  EXPECT_NEAR(data.at("end").get<double>(), trace.back().seconds, 1e-4);
  // Times in centiseconds round to at least the second they fall in.
  for (long long second = 0, i = 0; second < static_cast<long long>(trace.back().seconds); ++second) {
    while (i < static_cast<long long>(t.size()) && t[i] < 100 * second) ++i;
    // Second 3, for example, needs a sample from 300 up to but not including 400. The flight's
    // last, partial second is not asked for.
    ASSERT_LT(i, static_cast<long long>(t.size()));
    ASSERT_LT(t[i], 100 * (second + 1)) << "no sample in second " << second;
  }
}

// Every event at a moment the record or the analysis holds exactly, in time
// order; every moment and climb among them.
void ExpectEventsAtTheFlightsMoments(const ReplayedFlight& flown) {
  const simhost::record::FlightRecord& r = flown.result.record;
  const json data = PageData(flown.page);
  std::vector<double> moments;
  // Each of these may be absent from a flight; an absent one adds no moment, and the count at the
  // end then expects no event for it.
  for (const auto* m : {&r.towStart, &r.release, &r.tugTouchdown, &r.tugStopped, &r.userTouchdown, &r.userAtRest}) {
    if (*m) moments.push_back((*m)->simSeconds);
  }
  if (r.outlanding) moments.push_back(r.outlanding->chosenSeconds);
  if (const auto& task = flown.analysis.task) {
    if (task->startSeconds) moments.push_back(*task->startSeconds);
    if (task->finishSeconds) moments.push_back(*task->finishSeconds);
    moments.insert(moments.end(), task->turnpointSeconds.begin(), task->turnpointSeconds.end());
  }
  std::vector<double> climbStarts;
  for (const simhost::analysis::Climb& c : flown.analysis.climbs) climbStarts.push_back(c.startSeconds);
  std::vector<double> replacements;
  for (const simhost::record::ThermalLife& life : r.thermalLives) {
    if (life.replacedSeconds) replacements.push_back(*life.replacedSeconds);
  }
  // Compares doubles with ==, so the page must print its event times with enough digits to read
  // back as the same value.
  const auto among = [](const std::vector<double>& times, double t) {
    return std::find(times.begin(), times.end(), t) != times.end();
  };
  // Below zero, so that an event at 0 s passes. Events at equal times are allowed.
  double last = -1.0;
  std::size_t climbs = 0, atMoments = 0, replaced = 0;
  for (const json& e : data.at("events")) {
    const double t = e.at(0).get<double>();
    const std::string kind = e.at(1).get<std::string>();
    EXPECT_GE(t, last) << kind;
    last = t;
    if (kind == "climb") {
      EXPECT_TRUE(among(climbStarts, t)) << t;
      ++climbs;
    } else if (kind == "thermal-replaced") {
      EXPECT_TRUE(among(replacements, t)) << "no thermal's life ended at " << t;
      ++replaced;
    } else {
      EXPECT_TRUE(among(moments, t)) << kind << " at " << t;
      ++atMoments;
    }
  }
  // Finding each event among the moments does not show that none was left out; the equal counts do
  // that, kind by kind.
  EXPECT_EQ(climbs, climbStarts.size());
  EXPECT_EQ(atMoments, moments.size());
  EXPECT_EQ(replaced, replacements.size());
  // The console kept whole, quiet as the flight was.
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(data.at("console").size(), r.console.size());
  EXPECT_EQ(data.at("consoleDropped").get<long>(), r.consoleDropped);
}

// Nothing fetched from elsewhere: no file, no address, no import; the SVG
// namespace's name is a name, never read.
void ExpectOneSelfContainedFile(const std::string& page) {
  // The url( forms are matched with the h of an address after them, so a reference within the
  // page, such as url(#id), is still allowed.
  for (const char* reference : {"src=", "href=", "@import", "<link", "url(h", "url(\"h", "url('h"}) {
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
  const std::string ns = "http://www.w3.org/2000/svg\"";
  for (std::size_t at = page.find("http"); at != std::string::npos; at = page.find("http", at + 1)) {
    EXPECT_EQ(page.compare(at, ns.size(), ns), 0) << page.substr(at, 60);
  }
  // Every placeholder replaced.
  for (const char* placeholder : {"@TITLE@", "@STYLE@", "@MAP_SVG@", "@BAROGRAPH_SVG@", "@FLIGHT_JSON@", "@SCRIPT@"}) {
    EXPECT_EQ(page.find(placeholder), std::string::npos) << placeholder;
  }
  EXPECT_NE(page.find("<g id=\"live\"/>"), std::string::npos);
  EXPECT_NE(page.find("<g id=\"cursor-layer\"/>"), std::string::npos);
  EXPECT_EQ(SvgView(page, "barograph").size(), 6u);
}

TEST(ReplayPage, TheDefaultAndCrossCountryFlightsReadBackAsTheyFlew) {
  for (const char* scenario : {"default.toml", "cross-country.toml"}) {
    SCOPED_TRACE(scenario);
    // Made anew for each scenario, so the second flight starts without the first one's host folder
    // and trace.
    testing_support::ScratchFolder scratch;
    const fs::path trace = scratch.Path() / "trace.csv";
    const ReplayedFlight flown = FlyForReplay(scenario, scratch, std::nullopt, trace);
    ExpectOneSelfContainedFile(flown.page);
    ExpectTrackOnTheTrace(flown.page, ReadTrace(trace));
    ExpectEventsAtTheFlightsMoments(flown);
    std::printf("%s: replay.html of %zu bytes\n", scenario, flown.page.size());
    if (std::string(scenario) == "default.toml") {
      // The bound holds for the default flight alone; the other's size is just printed.
      EXPECT_LE(flown.page.size(), 1500u * 1000u);
    }
  }
}

// A plug-in's text is the plug-ins' to choose: none of it may end the
// data's script element or make it other than JSON.
TEST(ReplayPage, APluginsTextStaysInsideTheData) {
  simhost::record::FlightRecord record;
  record.scenarioName = "a </script><b>name";
  simhost::record::FrameSample sample;
  sample.user.present = true;
  record.track = {sample};
  const std::pair<const char*, const char*> texts[] = {
      {"message: </script><script>alert(1)</script>", "message: </script><script>alert(1)</script>"},
      {"message: a\xff b\xc3", "message: a\ufffd b\ufffd"},
      {"message: \xc3\xa9t\xc3\xa9, \t\x01 \"quoted\" \\", "message: \xc3\xa9t\xc3\xa9, \t\x01 \"quoted\" \\"},
  };
  // The stray \xff and the cut-short \xc3 must each come back as U+FFFD, while valid UTF-8, the
  // tab, the control character, quotes and back-slashes come back unchanged.
  for (const auto& [text, shown] : texts) {
    simhost::record::ConsoleLine& line = *record.NewConsoleLine(1.0);
    std::snprintf(line.text.data(), line.text.size(), "%s", text);
  }
  std::ostringstream out;
  simhost::replay::WriteReplayPage(record, {}, record.track, "simhost run", out);
  const std::string page = out.str();
  // Nothing in the data can end its element or open a comment in it.
  const std::string open = "<script id=\"flight-data\" type=\"application/json\">";
  const std::size_t data = page.find(open);
  ASSERT_NE(data, std::string::npos);
  const std::size_t end = page.find("</script>", data);
  // Stricter than looking for a closing tag: no '<' at all may stand in the data. The parse below
  // then shows that the texts still read back with theirs.
  EXPECT_EQ(page.substr(data + open.size(), end - data - open.size()).find('<'), std::string::npos);
  const json parsed = PageData(page);
  ASSERT_TRUE(parsed.is_object());
  EXPECT_EQ(parsed.at("scenario").get<std::string>(), record.scenarioName);
  ASSERT_EQ(parsed.at("console").size(), std::size(texts));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(parsed.at("console").at(i).at(2).get<std::string>(), texts[i].second) << i;
  }
}

// The preprocessor picks one of two bodies: the flight of 86,400 s, or a skip when the build is
// unoptimised or has the address sanitizer.
TEST(ReplayPage, ADaysFlightFitsInFifteenMegabytes) {
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
  testing_support::ScratchFolder scratch;
  const ReplayedFlight flown = FlyForReplay("default.toml", scratch, 86400.0, {});
  std::printf("a day: replay.html of %zu bytes\n", flown.page.size());
  EXPECT_LE(flown.page.size(), 15u * 1000u * 1000u);
  const json data = PageData(flown.page);
  // One sample a second at the least: the size must not be kept down by thinning the track below
  // that.
  EXPECT_GE(data.at("track").at("n").get<double>(), 86400.0);
#else
  GTEST_SKIP() << "a day's flight is flown only in optimised builds without sanitizers";
#endif
}

}  // namespace
