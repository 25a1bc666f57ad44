/*
 * Turns small window definitions into parsed windows and compares the outcome: accepted text must
 * give the title, size and controls it spells out, and malformed text must give an empty optional.
 * Each test parses its own text, so none depends on another. Controls generates definitions of a
 * chosen length for the count limit.
 */
#include "host/ui/window_definition.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace host::ui {
namespace {

const char* const kTowlane =
    "# a comment line; blank lines ignored\n"
    "title \"Towlane\"\n"
    "size 260 120\n"
    "\n"
    "control sbtn button \"Start\" 20 60 100 30\n"
    "control lbtn button \"OK / Stop\" 140 60 100 30\n";

// With count 2 this adds the tags c000 and c001. Three padded digits keep each tag at four
// characters and distinct up to 999, so the number of controls is what varies. A written line
// takes 29 characters, well within the buffer.
std::string Controls(int count) {
  std::string text = "title t\nsize 1 1\n";
  for (int i = 0; i < count; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "control c%03d label x 0 0 0 0\n", i);
    text += line;
  }
  return text;
}

TEST(WindowDefinition, ReadsTheTowlaneWindow) {
  const std::optional<WindowDefinition> window = ParseWindowDefinition(kTowlane);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "Towlane");
  EXPECT_EQ(window->width, 260);
  EXPECT_EQ(window->height, 120);
  // A wrong count has to stop the test here, as the lines below index the vector.
  ASSERT_EQ(window->controls.size(), 2u);
  const WindowControl& start = window->controls[0];
  EXPECT_EQ(start.tag, frame::tag::sbtn);
  EXPECT_EQ(start.kind, "button");
  EXPECT_EQ(start.label, "Start");
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{start.x, start.y, start.width, start.height}), (std::array{20, 60, 100, 30}));
  EXPECT_EQ(window->controls[1].tag, frame::tag::lbtn);
  EXPECT_EQ(window->controls[1].label, "OK / Stop");
}

// The control comes before size and title, and its tag needs quotes because it holds a blank. The
// size 10000 by 1 uses both ends of the allowed range, while a control may have zero height.
TEST(WindowDefinition, TakesAnyOrderBlanksCrLfAndBareWords) {
  const std::optional<WindowDefinition> window = ParseWindowDefinition(
      "\tcontrol \"a b!\"   label Speed 0 0 10000 0\r\n  # \"unclosed in a comment\r\nsize 10000 1\r\ntitle \"\"\r\n");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "");
  EXPECT_EQ(window->width, 10000);
  ASSERT_EQ(window->controls.size(), 1u);
  EXPECT_EQ(window->controls[0].tag, frame::MakeTag("a b!"));
  EXPECT_EQ(window->controls[0].kind, "label");
  EXPECT_EQ(window->controls[0].label, "Speed");
  EXPECT_EQ(window->controls[0].width, 10000);
}

TEST(WindowDefinition, HoldsAtMost64Controls) {
  const std::optional<WindowDefinition> window = ParseWindowDefinition(Controls(64));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->controls.size(), 64u);
  EXPECT_EQ(window->controls[63].tag, frame::MakeTag("c063"));
  EXPECT_FALSE(ParseWindowDefinition(Controls(65)));
}

// Zero is refused for a window's size, and signs, fractions and trailing letters for numbers. The
// accented tag is four bytes long, so its length alone would pass.
TEST(WindowDefinition, RefusesMalformedText) {
  const std::string head = "title t\nsize 10 10\n";
  const std::string rows[] = {
      "",
      "size 10 10\n",
      "title t\n",
      "title t\ntitle u\nsize 10 10\n",
      head + "size 10 10\n",
      "title\nsize 10 10\n",
      "title a b\nsize 10 10\n",
      "title \"open\nsize 10 10\n",
      "title \"a\"b\nsize 10 10\n",
      "title a\"b\"\nsize 10 10\n",
      "title t\nsize 10\n",
      "title t\nsize 10 10 10\n",
      "title t\nsize 0 10\n",
      "title t\nsize 10 10001\n",
      "title t\nsize -5 10\n",
      "title t\nsize +5 10\n",
      "title t\nsize 1x 10\n",
      "title t\nsize 99999999999 10\n",
      head + "window t\n",
      head + "Title t\n",
      head + "control sbtn button Start 1 2 3\n",
      head + "control sbtn button Start 1 2 3 4 5\n",
      head + "control sbt button Start 1 2 3 4\n",
      head + "control sbtnx button Start 1 2 3 4\n",
      head + "control \"sb\tn\" button Start 1 2 3 4\n",
      head + "control sb\xc3\xa9 button Start 1 2 3 4\n",
      head + "control sbtn slider Start 1 2 3 4\n",
      head + "control sbtn Button Start 1 2 3 4\n",
      head + "control sbtn button Start -1 2 3 4\n",
      head + "control sbtn button Start 1 2 10001 4\n",
      head + "control sbtn button Start 1 2 3 4.0\n",
      head + "control sbtn button Start 1 2 3 4\ncontrol sbtn label Other 0 0 0 0\n",
  };
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(ParseWindowDefinition(row));
  }
}

}  // namespace
}  // namespace host::ui
