// The lines a pilot reads as the flight goes: the clock, the plug-ins' texts,
// keys, controls and thermal centres in the words the user knows them by.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "frame/tags.h"
#include "host/ui/window_definition.h"
#include "tests/support/host_fixture.h"
#include "tools/simhost/flight/key_name.h"
#include "tools/simhost/flight/step_text.h"
#include "tools/simhost/flight/thermal_text.h"
#include "tools/simhost/report/clock_text.h"
#include "tools/simhost/report/console_text.h"

namespace {

using simhost::scenario::Step;

// The time is rounded to a whole second before it is split into hours, minutes and seconds, so a
// carry runs through all three: 59.6 s past 13:00 becomes 60 and shows 13:01:00. The result is
// then wrapped into one day, which takes -1 to 23:59:59 and 86399.6 to midnight. NaN shows as
// midnight too.
TEST(ConsoleLines, TheClockToTheNearestSecond) {
  struct Case {
    double secondsOfDay;
    const char* shown;
  };
  const Case cases[] = {
      {13 * 3600 + 149.983, "13:02:30"},  // a frame behind the flight's 150 s: no lag shown
      {13 * 3600 + 150.49, "13:02:30"},
      {13 * 3600 + 150.5, "13:02:31"},
      {13 * 3600 + 59.6, "13:01:00"},  // the minute and the hour carry
      {9 * 3600 + 3599.5, "10:00:00"},
      {0.0, "00:00:00"},
      {86399.4, "23:59:59"},
      {86399.6, "00:00:00"},  // past the end of the day: the next day's start
      {86400.0 * 3 + 61.0, "00:01:01"},
      {-1.0, "23:59:59"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
  };
  for (const Case& c : cases) {
    // EXPECT_STREQ compares the characters up to the terminator; EXPECT_EQ on two char pointers
    // would compare addresses.
    EXPECT_STREQ(simhost::report::ClockText(c.secondsOfDay).data(), c.shown) << c.secondsOfDay;
  }
}

TEST(ConsoleLines, TextsEscapedIndentedAndCutToTheBuffer) {
  struct Case {
    const char* text;
    // Spaces put after each newline, counted from the line's start and not added to the text's
    // own. A negative value keeps the text on one line, its newlines written as \n.
    int indent;
    // Bytes of the array handed over, terminator included: 11 hold ten characters. Keep it below
    // the array's 80, since the byte just after it is checked as a guard.
    std::size_t buffer;
    const char* shown;
  };
  // A text that does not fit gives up three characters to the dots: with 11 bytes, seven of
  // "abcdefghijk" stay. In "abcdef\x1bxyz" the seventh place would hold half of \e, so only six
  // stay.
  const Case cases[] = {
      // The weather plug-in's welcome: the second line under the first's text.
      {"   Title\nPlease, click 'OK'...", 4, 64, "   Title\n    Please, click 'OK'..."},
      {"a\n\nb\n", 2, 64, "a\n  \n  b\n  "},
      {"a\nb", -1, 64, "a\\nb"},  // on one line
      {"tab\there\x1b[2J\x01\r", 2, 64, "tab\\there\\e[2J\\x01\\r"},
      {"abcdefghij", -1, 11, "abcdefghij"},  // just fits
      {"abcdefghijk", -1, 11, "abcdefg..."},
      {"abcdefgh\x1b", -1, 11, "abcdefgh\\e"},
      {"abcdef\x1bxyz", -1, 11, "abcdef..."},  // an escape is never cut in two
      {"ab\ncdefgh", 6, 11, "ab..."},          // nor a line's indent
      {"", 3, 4, ""},
  };
  for (const Case& c : cases) {
    std::array<char, 80> buffer;
    // A known filler, so that a write one byte past the span shows up in the guard check below.
    buffer.fill('#');
    const char* shown = simhost::report::ConsoleText(c.text, c.indent, std::span(buffer.data(), c.buffer));
    EXPECT_EQ(shown, buffer.data());
    EXPECT_STREQ(shown, c.shown) << c.text;
    EXPECT_EQ(buffer[c.buffer], '#') << c.text << ": written past the buffer";
  }
}

TEST(ConsoleLines, KeysByTheirNames) {
  struct Case {
    // Modifiers are bits: 1 is Shift, 2 is Ctrl, 4 is Alt. They are named in the order Ctrl, Alt,
    // Shift, and a bit above these turns the whole name into the plain numbers.
    int key, modifiers;
    const char* name;
  };
  // Control codes name the letter 64 above them and imply Ctrl: 14 + 64 = 78, N. Enter, Esc,
  // Backspace and Tab lie in the same range and must be picked out first, or 13 would read Ctrl+M.
  // The last row is the least int, written as a subtraction because its digits alone do not fit an
  // int.
  const Case cases[] = {
      {14, 0, "Ctrl+N"},        // the launch's attach key
      {14, 1, "Ctrl+Shift+N"},  // and its release key
      {65, 0, "A"},
      {97, 1, "Shift+a"},
      {20, 2, "Ctrl+T"},  // Ctrl twice is Ctrl
      {84, 7, "Ctrl+Alt+Shift+T"},
      {32, 4, "Alt+Space"},
      {13, 0, "Enter"},
      {27, 2, "Ctrl+Esc"},
      {8, 0, "Backspace"},
      {9, 1, "Shift+Tab"},
      {126, 0, "~"},
      {0, 0, "key 0 with modifiers 0"},
      {127, 0, "key 127 with modifiers 0"},
      {200, 1, "key 200 with modifiers 1"},
      {65, 8, "key 65 with modifiers 8"},
      {-2147483647 - 1, -1, "key -2147483648 with modifiers -1"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(simhost::flight::KeyName(c.key, c.modifiers).data(), c.name) << c.key << " " << c.modifiers;
  }
}

TEST(ConsoleLines, ThermalCentresInNauticalMilesAndABearingFromTheField) {
  using simhost::record::ThermalSample;
  // 60 arc-seconds are a nautical mile; x grows to the north, y to the east.
  const simhost::flight::Landmark field{{6000.0, 6000.0, 500.0}, "QGLD"};
  struct Case {
    std::array<ThermalSample, 3> thermals;
    const char* shown;
  };
  // A slot whose flag is false is left out, and with none left the text is "none". In the second
  // row the offset is 60 north and 60 west: 84.85 / 60 gives 1.4 nm, and the bearing of -45° is
  // brought to 315°.
  const Case cases[] = {
      {{{{true, 6282.0, 6000.0}, {true, 6000.0, 6060.0}, {true, 5940.0, 6000.0}}},
       "4.7 nm 000°, 1.0 nm 090°, 1.0 nm 180° from QGLD"},
      {{{{false, 0.0, 0.0}, {true, 6060.0, 5940.0}, {false, 0.0, 0.0}}}, "1.4 nm 315° from QGLD"},
      {{{{true, 6000.0, 6000.0}, {true, 6059.9, 5999.0}, {true, 6060.0, 5999.9}}},
       "0.0 nm 000°, 1.0 nm 359°, 1.0 nm 000° from QGLD"},  // 359.9° rounds to 000, not 360
      {{}, "none"},
  };
  for (const Case& c : cases) {
    std::array<char, 128> buffer;
    EXPECT_STREQ(simhost::flight::ThermalsText(c.thermals, field, buffer), c.shown);
  }
  std::array<char, 64> buffer;
  // The heights differ by 500 here and do not count: 120 / 60 is 2.0 nm.
  EXPECT_STREQ(simhost::flight::PlaceText({6000.0, 6120.0, 0.0}, field, buffer), "2.0 nm 090° from QGLD");
  // A landmark without a name is called the start.
  EXPECT_STREQ(simhost::flight::PlaceText({6030.0, 6000.0, 0.0}, {field.where}, buffer), "0.5 nm 000° from the start");
  // Three thermals far apart in a short buffer: cut, never overrun.
  std::array<char, 24> small;
  // Each lies over 23 million nautical miles away, so two entries already exceed the 24 bytes.
  const std::array<ThermalSample, 3> far{{{true, 1e9, 1e9}, {true, -1e9, 1e9}, {true, 1e9, -1e9}}};
  simhost::flight::ThermalsText(far, field, small);
  // A length below the array's size means that the terminator was written inside it.
  EXPECT_LT(std::string(small.data()).size(), small.size());
}

// Labels are looked up in the host's present state, so a test must open its windows and bind its
// keys before it asks for a step's text.
class StepText : public testing_support::HostTest {
 protected:
  // Returns a string, so that the text outlives the local buffer it was written to.
  std::string Text(const Step& step) {
    std::array<char, 256> buffer;
    return simhost::flight::ActionText(step, *host_, buffer);
  }
};

TEST_F(StepText, ControlsWindowsAndKeysByTheirLabels) {
  using frame::MakeTag;
  // The third control's label holds a raw escape byte, to show that labels are escaped as well as
  // messages.
  const std::optional<host::ui::WindowDefinition> towlane = host::ui::ParseWindowDefinition(
      "title \"Towlane\"\nsize 260 120\ncontrol sbtn button \"Start\" 20 60 100 30\n"
      "control lbtn button \"OK / Stop\" 140 60 100 30\ncontrol esc1 label \"\x1b]0;x\" 0 0 10 10\n");
  ASSERT_TRUE(towlane);
  host_->windows.Open({frame::tag::twln, "Towlane.win", *towlane, nullptr, 0});
  // Both commands share key code 14 and differ in the modifiers alone, so a lookup by code only
  // would give one of them the wrong label.
  host_->keys.Define(frame::tag::atch, "Glider Attached", {14, 0}, 0);
  host_->keys.Define(frame::tag::dtch, "Glider Detached", {14, 1}, 0);
  // Stores a binding without a label, unlike the two defined above; pressing it shows the key's
  // name alone.
  host_->keys.Store(MakeTag("bare"), {20, 2});

  const auto click = [](frame::Tag window, frame::Tag control) {
    Step s;
    s.action = Step::Action::kClick;
    s.window = window;
    s.control = control;
    return s;
  };
  const auto key = [](int code, int modifiers) {
    Step s;
    s.action = Step::Action::kKey;
    s.key = code;
    s.modifiers = modifiers;
    return s;
  };
  // Names a command and no key: the text has to find the binding from the tag, so dtch comes out
  // as Ctrl+Shift+N.
  const auto command = [](frame::Tag tag) {
    Step s;
    s.action = Step::Action::kCommand;
    s.command = tag;
    return s;
  };
  Step menu;
  menu.action = Step::Action::kMenu;
  menu.menuTitle = "Plugins";
  menu.menuItem = "Tow\nlane";
  Step reset;
  reset.action = Step::Action::kReset;

  struct Case {
    Step step;
    const char* shown;
  };
  // Each lookup that fails falls back to the bare tag and says what was not found: first the
  // window, then the control in it, or the command. A default step has no action and gives an
  // empty text.
  const Case cases[] = {
      {click(frame::tag::twln, MakeTag("sbtn")), "clicks \"Start\" in window \"Towlane\""},
      {click(frame::tag::twln, MakeTag("lbtn")), "clicks \"OK / Stop\" in window \"Towlane\""},
      {click(frame::tag::twln, MakeTag("esc1")), "clicks \"\\e]0;x\" in window \"Towlane\""},
      {click(frame::tag::twln, MakeTag("nope")), "clicks nope in window \"Towlane\", which has no such control"},
      {click(MakeTag("shut"), MakeTag("sbtn")), "clicks sbtn in window shut, which is not open"},
      {key(14, 0), "presses Ctrl+N, \"Glider Attached\""},
      {key(14, 1), "presses Ctrl+Shift+N, \"Glider Detached\""},
      {key(65, 0), "presses A"},
      {key(20, 2), "presses Ctrl+T"},  // a stored binding of no command's label
      {command(frame::tag::dtch), "presses Ctrl+Shift+N, \"Glider Detached\""},
      {command(MakeTag("dtcx")), "presses the key for dtcx, a command no plug-in defined"},
      {menu, "chooses \"Tow\\nlane\" from \"Plugins\""},
      {reset, "resets the flight"},
      {Step{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.step), c.shown);
  host_->windows.Close(frame::tag::twln);
}

TEST(PilotText, ThePilotsModeInWords) {
  using Mode = simhost::scenario::PilotMode;
  struct Case {
    Mode mode;
    const char* behind;
    const char* shown;
    // Last and defaulted, so that only the row that needs it has to give it.
    bool autoMacCready = false;
  };
  const Case cases[] = {
      {Mode::kUnchanged, "", ""},
      {Mode::kStationKeeping, "GLD1", "keeps station behind GLD1"},
      {Mode::kStationKeeping, "GLD\x1b]2;x", "keeps station behind GLD\\e]2;x"},  // a name of the scenario's, escaped
      {Mode::kSoaring, "", "soars, MacCready 2.0 kt"},
      {Mode::kSoaring, "", "soars, MacCready from the climbs, 2.0 kt until the first", true},
      {Mode::kThermals, "", "glides to the nearest thermal reported and circles in it"},
  };
  for (const Case& c : cases) {
    // A fresh step for each row; the 2.0 kt in the soaring texts is the step's own default, as
    // nothing here sets it.
    Step step;
    step.pilot = c.mode;
    step.towName = c.behind;
    step.soaring.macCreadyAuto = c.autoMacCready;
    std::array<char, 128> buffer;
    EXPECT_STREQ(simhost::flight::PilotText(step, buffer), c.shown);
  }
}

}  // namespace
