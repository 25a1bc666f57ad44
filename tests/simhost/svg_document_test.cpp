// The SVG writer: bounded finite numbers, escaped text, every element closed.
#include "tools/simhost/pictures/svg_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "tests/simhost/svg_check.h"

namespace {

using namespace simhost::pictures;

// Each row pins one rule of the rounding. -0.001 to two decimals rounds to zero and loses its
// sign, a third asked for with nine decimals comes out with six, 1e300 is held to 1e12, and NaN
// and both infinities are written as 0, so that a bad value can't spoil the XML.
TEST(SvgNumber, BoundedDecimalsNoTrailingZerosAlwaysFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{12.5, 2, "12.5"},
               {3.0, 2, "3"},
               {-0.001, 2, "0"},
               {-2.76, 1, "-2.8"},
               {1234567.891, 1, "1234567.9"},
               {0.000125, 6, "0.000125"},
               {7.0, 0, "7"},
               {1.0 / 3.0, 9, "0.333333"},
               {std::nan(""), 2, "0"},
               {inf, 2, "0"},
               {-inf, 1, "0"},
               {1e300, 1, "1000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(SvgNumber(c.value, c.decimals), c.text) << c.value << " at " << c.decimals;
}

TEST(XmlEscape, MarkupCharactersBecomeReferencesControlCharactersGo) {
  EXPECT_EQ(XmlEscape("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
  // The literal is split after \x1b because a hex escape takes in every hex digit that follows,
  // and the e of "end" is one. The tab stays while the bell and the escape character go.
  EXPECT_EQ(XmlEscape(std::string("bell\x07 tab\t\x1b"
                                  "end")),
            "bell tab\tend");
  EXPECT_EQ(XmlEscape("temperature (\u00b0F)"), "temperature (\u00b0F)");
}

TEST(SvgWriter, ClosesWhatIsOpenAndEscapesWhatItWrites) {
  std::ostringstream finished, destroyed;
  {
    SvgWriter svg(finished, 200, 100, "A & B");
    svg.Open("g", {{"class", "outer"}});
    svg.Open("g", {{"fill", "<red>"}});
    svg.Text(10.26, 20, "x < y & \"z\"");
    // The destructor still runs at the end of this scope, so it must not close the elements a
    // second time; the other writer leaves all its closing to the destructor.
    svg.Finish();
  }
  {
    SvgWriter svg(destroyed, 200, 100, "left open");
    svg.Open("g");
    svg.Empty("rect", {{"width", 5.0}});
  }
  for (const std::string& text : {finished.str(), destroyed.str()}) {
    const simhost_test::XmlDocument doc = simhost_test::ReadXml(text);
    // An assertion, since elements[0] below needs a document that was read.
    ASSERT_EQ(doc.error, "") << text;
    EXPECT_EQ(doc.elements[0].name, "svg");
  }
  const simhost_test::XmlDocument doc = simhost_test::ReadXml(finished.str());
  EXPECT_EQ(doc.All("title")[0]->text, "A & B");
  const simhost_test::XmlElement& text = *doc.All("text")[0];
  EXPECT_EQ(text.text, "x < y & \"z\"");
  EXPECT_DOUBLE_EQ(text.Number("x"), 10.3);  // one decimal for positions
  EXPECT_EQ(*doc.All("g")[1]->Attribute("fill"), "<red>");
  // The text was written while the inner g was open, so the outer one has a single child.
  EXPECT_EQ(doc.Children(*doc.All("g")[0]).size(), 1u);
}

TEST(SvgWriter, PolylineWritesPixelsToOneDecimalAndNeedsTwoPoints) {
  std::ostringstream out;
  {
    SvgWriter svg(out, 100, 100, "lines");
    const SvgPoint one[] = {{1, 2}};
    // One point makes no line, so no element is written at all.
    svg.Polyline(one, {{"class", "single"}});
    const SvgPoint three[] = {{1.04, 2.0}, {3.26, -0.01}, {40.0, 50.96}};
    svg.Polyline(three, {{"class", "three"}, {"stroke", "blue"}});
  }
  const simhost_test::XmlDocument doc = simhost_test::ReadXml(out.str());
  ASSERT_EQ(doc.error, "");
  EXPECT_TRUE(doc.All("polyline", "single").empty());
  const auto lines = doc.All("polyline", "three");
  ASSERT_EQ(lines.size(), 1u);
  // Each coordinate is rounded by itself: 3.26 gives 3.3, -0.01 gives 0 without a minus, and 50.96
  // gives 51.
  EXPECT_EQ(*lines[0]->Attribute("points"), "1,2 3.3,0 40,51");
  EXPECT_EQ(*lines[0]->Attribute("fill"), "none");
}

}  // namespace
