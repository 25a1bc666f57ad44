// How the pictures lay themselves out: the chart's time axis ends with the
// flight in minutes or hours, no two labels are drawn over each other
// however long the flight or dense its events, long titles wrap, and each
// climb of the analysis is shaded and labelled on the chart and circled and
// labelled on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simhost/flight_fixture.h"
#include "tests/simhost/svg_check.h"
#include "tools/simhost/pictures/flight_chart.h"
#include "tools/simhost/pictures/flight_map.h"
#include "tools/simhost/pictures/svg_document.h"

namespace {

using simhost::analysis::Climb;
using simhost::analysis::FlightAnalysis;
using simhost::record::FlightRecord;
using simhost::record::Moment;
using simhost_test::XmlDocument;
using simhost_test::XmlElement;

constexpr double kFeetPerArcSecond = 6076.0 / 60.0;

std::string Chart(const FlightRecord& record, const FlightAnalysis& analysis = {}) {
  std::ostringstream out;
  simhost::pictures::WriteFlightChart(record, analysis, out);
  return out.str();
}

std::string Map(const FlightRecord& record, const FlightAnalysis& analysis = {}) {
  std::ostringstream out;
  simhost::pictures::WriteFlightMap(record, analysis, out);
  return out.str();
}

Climb MadeUpClimb(double start, double end, double gainFeet) {
  Climb c;
  c.startSeconds = start;
  c.endSeconds = end;
  c.durationSeconds = end - start;
  c.gainFeet = gainFeet;
  c.averageClimbKnots = gainFeet / (end - start) * 3600.0 / 6076.0;
  return c;
}

// An attribute of the element or, failing that, of the nearest group around it.
std::string Inherited(const XmlDocument& doc, const XmlElement* e, const char* name, const char* otherwise) {
  for (; e != nullptr; e = e->parent < 0 ? nullptr : &doc.elements[static_cast<std::size_t>(e->parent)]) {
    if (const std::string* value = e->Attribute(name)) return *value;
  }
  return otherwise;
}

struct TextBox {
  std::string text;
  double left, top, right, bottom;
};

// Every text drawn upright, boxed by the width estimate the layout uses: from
// a font size above the baseline to a quarter of it below.
std::vector<TextBox> TextBoxes(const XmlDocument& doc) {
  std::vector<TextBox> boxes;
  for (const XmlElement* e : doc.All("text")) {
    if (e->Attribute("transform") != nullptr || e->text.empty()) continue;
    const double size = std::stod(Inherited(doc, e, "font-size", "16"));
    const bool bold = Inherited(doc, e, "font-weight", "normal") == "bold";
    const double width = simhost::pictures::EstimatedTextWidth(e->text, size) * (bold ? 1.15 : 1.0);
    const std::string anchor = Inherited(doc, e, "text-anchor", "start");
    const double x = e->Number("x"), y = e->Number("y");
    const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
    boxes.push_back({e->text, left, y - size, left + width, y + size / 4});
  }
  return boxes;
}

void ExpectNoLabelOverprinted(const std::string& svg, const char* name) {
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg, name));
  const std::vector<TextBox> boxes = TextBoxes(simhost_test::ReadXml(svg));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const TextBox &a = boxes[i], &b = boxes[j];
      const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      EXPECT_FALSE(overlap) << name << ": \"" << a.text << "\" at " << a.left << "," << a.bottom << " and \""
                            << b.text << "\" at " << b.left << "," << b.bottom;
    }
  }
}

// The time axis read back: its unit, its tick values and their pixels, and
// the panels' right edge.
struct ReadTime {
  explicit ReadTime(const std::string& svg) {
    const XmlDocument doc = simhost_test::ReadXml(svg);
    const auto titles = doc.All("text", "time-title");
    const auto groups = doc.All("g", "time-ticks");
    const auto panels = doc.All("rect", "panel");
    if (titles.size() != 1 || groups.size() != 1 || panels.empty()) {
      ADD_FAILURE() << "no time axis or panel";
      return;
    }
    title = titles[0]->text;
    for (const XmlElement* tick : doc.Children(*groups[0])) {
      values.push_back(std::stod(tick->text));
      pixels.push_back(tick->Number("x"));
    }
    right = panels[0]->Number("x") + panels[0]->Number("width");
  }
  double At(double value) const {
    return pixels.front() + (value - values.front()) / (values.back() - values.front()) * (pixels.back() - pixels.front());
  }
  std::string title;
  std::vector<double> values, pixels;
  double right = 0.0;
};

TEST(PictureLayout, TheTimeAxisEndsWithTheFlightInMinutesThenHours) {
  const struct {
    double minutes;
    const char* title;
    double lastTick;
    double step;
  } cases[] = {
      {35, "simulated time (min)", 35, 5},
      {37, "simulated time (min)", 35, 5},  // ends past its last tick, not on the next
      {120, "simulated time (min)", 120, 20},
      {150, "simulated time (h)", 2.5, 0.5},
      {360, "simulated time (h)", 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    const ReadTime time(Chart(simhost_test::SyntheticFlight(2.0, c.minutes * 60.0)));
    ASSERT_GE(time.values.size(), 3u);
    EXPECT_EQ(time.title, c.title);
    EXPECT_EQ(time.values.front(), 0.0);
    EXPECT_DOUBLE_EQ(time.values.back(), c.lastTick);
    EXPECT_DOUBLE_EQ(time.values[1] - time.values[0], c.step);
    const double end = c.minutes / (std::string(c.title).find("(h)") != std::string::npos ? 60.0 : 1.0);
    EXPECT_NEAR(time.At(end), time.right, 0.2) << "the axis ends where the flight does";
  }
}

TEST(PictureLayout, NoLabelIsDrawnOverAnotherHoweverLongOrDense) {
  // Six hours: a weather change every ten minutes and a climb every few.
  FlightRecord sixHours = simhost_test::SyntheticFlight(2.0, 6 * 3600.0);
  FlightAnalysis manyClimbs;
  for (double t = 400.0; t + 60.0 < 6 * 3600.0; t += 170.0) {
    manyClimbs.climbs.push_back(MadeUpClimb(t, t + 60.0, std::fmod(t, 900.0) - 300.0));
  }
  // Forty minutes with the moments crowded round the release: a weather
  // change every four seconds and the glider's touchdown among them.
  FlightRecord dense = simhost_test::SyntheticFlight(0.5, 700.0);
  const simhost::record::WeatherSample weather = dense.weather.back().weather;
  for (double t = 250.0; t < 330.0; t += 4.0) dense.weather.push_back({t, weather});
  std::sort(dense.weather.begin(), dense.weather.end(), [](const auto& a, const auto& b) { return a.simSeconds < b.simSeconds; });
  dense.userTouchdown = Moment{284.0, dense.release->where};
  FlightAnalysis closeClimbs;
  for (int i = 0; i < 12; ++i) closeClimbs.climbs.push_back(MadeUpClimb(330.0 + 15 * i, 340.0 + 15 * i, 40.0 * i - 100.0));

  const struct {
    const char* name;
    const FlightRecord* record;
    const FlightAnalysis* analysis;
    std::size_t climbLabels;  // at least
  } cases[] = {{"six-hours", &sixHours, &manyClimbs, 40}, {"dense", &dense, &closeClimbs, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string chart = Chart(*c.record, *c.analysis);
    ExpectNoLabelOverprinted(chart, (std::string("chart-") + c.name).c_str());
    ExpectNoLabelOverprinted(Map(*c.record, *c.analysis), (std::string("map-") + c.name).c_str());
    // Every moment keeps its line; each climb label is one of the climbs'.
    const XmlDocument doc = simhost_test::ReadXml(chart);
    const std::size_t moments = 4 + (c.record->userTouchdown ? 1 : 0) + c.record->weather.size() - 1;
    EXPECT_EQ(doc.All("g", "mark").size(), moments);
    // And every one is named: by a label of its own or by the count of a run
    // of its kind ("weather change ×5").
    std::size_t named = 0;
    for (const XmlElement* mark : doc.All("g", "mark")) {
      for (const XmlElement* e : doc.Children(*mark)) {
        if (e->name != "text") continue;
        const std::size_t times = e->text.find("\u00d7");
        named += times == std::string::npos ? 1 : std::stoul(e->text.substr(times + 2));
      }
    }
    EXPECT_EQ(named, moments);
    const auto labels = doc.Children(*doc.All("g", "climb-labels").at(0));
    EXPECT_GE(labels.size(), c.climbLabels);
  }
}

TEST(PictureLayout, LongTitlesWrapWithinThePage) {
  const std::string words = "A very long scenario name for a soaring afternoon at the airfield with three thermals "
                            "in a row, a final glide home and a circuit flown into the wind";
  const std::string oneWord(160, 'W');
  for (const std::string& name : {words, oneWord}) {
    FlightRecord record = simhost_test::SyntheticFlight(2.0, 700.0);
    record.scenarioName = name;
    for (const std::string& svg : {Chart(record), Map(record)}) {
      const XmlDocument doc = simhost_test::ReadXml(svg);
      const double pageWidth = doc.elements[0].Number("width");
      const auto lines = doc.All("text", "title");
      ASSERT_GE(lines.size(), 2u) << svg.substr(0, 300);
      // Broken at spaces, and within a word too long for a line.
      std::string joined;
      for (const XmlElement* line : lines) {
        joined += (joined.empty() || name == oneWord ? "" : " ") + line->text;
        EXPECT_LE(line->Number("x") + simhost::pictures::EstimatedTextWidth(line->text, 20.0) * 1.15, pageWidth)
            << line->text;
      }
      std::string title = doc.All("title").at(0)->text;  // the document's own, whole
      if (name == oneWord) title.erase(title.find(": ") + 1, 1);
      EXPECT_EQ(joined, title);
      EXPECT_NE(title.find(name), std::string::npos);
      ExpectNoLabelOverprinted(svg, "long-title");
    }
  }
}

// The fixture circles 500 ft round the thermal from 320 s, a turn every
// 2π/0.19 s: a climb of three whole turns lies round that centre.
constexpr double kTurnSeconds = 2 * std::numbers::pi / 0.19;

FlightAnalysis KnownClimbs() {
  FlightAnalysis a;
  a.climbs.push_back(MadeUpClimb(320.0, 320.0 + 3 * kTurnSeconds, 500.0));
  a.climbs.push_back(MadeUpClimb(450.0, 470.0, -10.0));
  a.climbs.push_back(MadeUpClimb(std::nan(""), 500.0, 10.0));  // unreadable: left out
  return a;
}

TEST(PictureLayout, TheChartShadesEachClimbAndLabelsItsAverage) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const FlightAnalysis analysis = KnownClimbs();
  const std::string svg = Chart(record, analysis);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg, "chart-climbs"));
  const XmlDocument doc = simhost_test::ReadXml(svg);
  const ReadTime time(svg);

  const auto shades = doc.All("rect", "climb");
  ASSERT_EQ(shades.size(), 2u * 3u);  // two drawable climbs, across the three panels
  const auto labels = doc.Children(*doc.All("g", "climb-labels").at(0));
  ASSERT_EQ(labels.size(), 2u);
  const char* expected[] = {"3.0 kt", "-0.3 kt"};  // as the summary prints them
  for (std::size_t i = 0; i < 2; ++i) {
    const Climb& c = analysis.climbs[i];
    const double from = time.At(c.startSeconds / 60.0), to = time.At(c.endSeconds / 60.0);
    for (std::size_t panel = 0; panel < 3; ++panel) {
      const XmlElement& shade = *shades[i * 3 + panel];
      EXPECT_NEAR(shade.Number("x"), from, 0.15) << i;
      EXPECT_NEAR(shade.Number("x") + shade.Number("width"), to, 0.2) << i;
    }
    EXPECT_EQ(labels[i]->text, expected[i]);
    EXPECT_NEAR(labels[i]->Number("x"), (from + to) / 2, 0.15);
    EXPECT_LT(labels[i]->Number("y"), shades[i * 3]->Number("y")) << "above the altitude panel";
  }
}

TEST(PictureLayout, TheMapCirclesEachClimbWithItsGainAndAverage) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const std::string svg = Map(record, KnownClimbs());
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg, "map-climbs"));
  const XmlDocument doc = simhost_test::ReadXml(svg);

  // The map's scale and origin, from its scale bar and runway.
  const XmlElement& bar = *doc.All("line", "scale-bar").at(0);
  std::istringstream barLabel(doc.All("text", "scale-label").at(0)->text);
  double length = 0.0;
  std::string unit;
  barLabel >> length >> unit;
  const double pixelsPerFoot = (bar.Number("x2") - bar.Number("x1")) / (unit == "nm" ? length * 6076.0 : length);
  const XmlElement& runway = *doc.All("line", "runway").at(0);
  const auto pixel = [&](const simhost::record::MapPoint& p) {
    const auto& o = record.runways[0].first;
    return simhost::pictures::SvgPoint{runway.Number("x1") + (p.y - o.y) * kFeetPerArcSecond * pixelsPerFoot,
                                       runway.Number("y1") - (p.x - o.x) * kFeetPerArcSecond * pixelsPerFoot};
  };

  const auto rings = doc.All("circle", "climb");
  ASSERT_EQ(rings.size(), 2u);
  // Three whole turns: round the thermal's centre at the turns' radius.
  const auto centre = pixel(simhost_test::FromRunway(simhost_test::kThermalNorth, simhost_test::kThermalEast));
  EXPECT_NEAR(rings[0]->Number("cx"), centre.x, 0.3);
  EXPECT_NEAR(rings[0]->Number("cy"), centre.y, 0.3);
  EXPECT_NEAR(rings[0]->Number("r"), 500.0 * pixelsPerFoot, 0.03 * 500.0 * pixelsPerFoot);

  std::vector<std::string> texts;
  for (const XmlElement* g : doc.All("g", "climb-label")) {
    for (const XmlElement* e : doc.Children(*g)) {
      if (e->name == "text") texts.push_back(e->text);
    }
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"+500 ft, 3.0 kt", "-10 ft, -0.3 kt"}));
}

}  // namespace
