// The weather cycle through the reference host: set-up, the first apply,
// the period, the day curve, the wind and the settings file's failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/alloc_meter.h"
#include "tests/support/fixed_calendar.h"
#include "tests/support/host_fixture.h"

namespace {

const std::string kReminder =
    std::string(16, ' ') + "QORA Gliders Project\nPlease, open 'Winds...' menu and just click 'OK'...";

class Nimbra : public testing_support::HostTest {
 protected:
  void SetUp() override {
    plugin_ = &Load("nimbra");
    host_->Start();
  }

  static void WriteSettings(const std::string& text) { testing_support::WriteFile("MODULES/PC/Nimbra.xml", text); }
  // Only the hour and the period; every other key takes its default.
  static void WriteHourAndPeriod(int hour, const std::string& period) {
    WriteSettings("<PARAMS><TIME_HOUR>" + std::to_string(hour) + "</TIME_HOUR><METEO_TIMER_SEC>" + period +
                  "</METEO_TIMER_SEC></PARAMS>");
  }

  host::Instance* Create() { return host_->CreateInstance(frame::tag::subs, frame::tag::nmbr); }
  void Steps(int count, double seconds = 1.0) {
    for (int i = 0; i < count; ++i) host_->Step(seconds);
  }
  const std::vector<host::WeatherChange>& Sent() const { return host_->ledger.weatherChanges; }
  frame::TimeOfDay Clock() const { return host_->world.clock.TimeOfDay(); }

  host::Plugin* plugin_ = nullptr;
};

void ExpectClock(const frame::TimeOfDay& t, int hour, int minute, int second) {
  EXPECT_EQ(t.hour, hour);
  EXPECT_EQ(t.minute, minute);
  EXPECT_EQ(t.second, second);
}

// The record as set up from the default settings, before any variation.
void ExpectDefaultsUnscaled(const frame::WeatherRecord& w) {
  EXPECT_EQ(w.visibility, 45.0);
  EXPECT_EQ(w.surfaceTemperature, 75);
  EXPECT_EQ(w.dewPoint, 41);
  EXPECT_EQ(w.altimeter, 29.92);
  EXPECT_EQ(w.windFluctuates, 1);
  EXPECT_EQ(w.layerActive, 1);
  EXPECT_EQ(w.layerBase, 7500);
  EXPECT_EQ(w.layerType, 4);
  EXPECT_EQ(w.layerHeight, 2000);
}

void ExpectUnlistedBytesZero(const frame::WeatherRecord& w) {
  unsigned char bytes[sizeof w];
  std::memcpy(bytes, &w, sizeof w);
  for (std::size_t i = 37; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  for (std::size_t i = 80; i < 96; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(Nimbra, AFirstTimeSliceWithoutAStartSetsUpAndAppliesInTheSameCall) {
  frame::InstanceRecord* record = nullptr;
  host_->Call(*plugin_, plugin_->callbacks.onCreateInstance, frame::tag::subs, frame::tag::nmbr, &record);
  ASSERT_NE(record, nullptr);
  host_->ledger.tracing = true;
  host_->Step(1.0);  // the frame time the slice asks for; the host does not know this instance
  host_->Call(*plugin_, plugin_->callbacks.onTimeSlice, record, 1.0f);

  ASSERT_EQ(host_->ledger.shownMessages.size(), 1u);
  ASSERT_EQ(Sent().size(), 1u);
  ExpectDefaultsUnscaled(Sent()[0].weather);
  ExpectClock(Clock(), 13, 0, 0);
  EXPECT_EQ(host_->world.clock.date.month, 8);

  std::vector<std::string> order;
  for (const std::string& call : host_->ledger.calls) {
    for (const char* name : {"SetDate", "ShowMessage", "SetWeather", "SetTimeOfDay"}) {
      if (call.rfind(name, 0) == 0 && call.compare(0, std::strlen(name) + 1, std::string(name) + " ") == 0) {
        order.push_back(name);
      }
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"SetDate", "ShowMessage", "SetWeather", "SetTimeOfDay"}));
  host_->Call(*plugin_, plugin_->callbacks.onDestroyInstance, record);
}

TEST_F(Nimbra, TheStartSetsUpOnceAndTheFirstSliceApplies) {
  host::Instance* instance = Create();
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(host_->ledger.shownMessages.size(), 1u);
  EXPECT_EQ(host_->ledger.shownMessages[0], kReminder);
  EXPECT_EQ(kReminder.size(), 88u);
  EXPECT_EQ(host_->world.clock.date.month, 8);
  EXPECT_EQ(host_->world.clock.date.day, 21);
  EXPECT_EQ(host_->world.clock.date.year, 2003);
  EXPECT_TRUE(Sent().empty());
  ExpectClock(Clock(), 12, 0, 0);  // the host's own until the first slice

  host_->world.clock.date.month = 3;
  host_->Call(*plugin_, plugin_->callbacks.onInstanceStart, instance->record);
  EXPECT_EQ(host_->ledger.shownMessages.size(), 1u);
  EXPECT_EQ(host_->world.clock.date.month, 3);

  Steps(1);
  ASSERT_EQ(Sent().size(), 1u);
  ExpectClock(Clock(), 13, 0, 0);
  Steps(5);
  EXPECT_EQ(Sent().size(), 1u);
  ExpectClock(Clock(), 13, 0, 5);
}

// The shipped file from the main job's host folder, at its place there.
TEST_F(Nimbra, APeriodOf600At1sFramesVariesOnFrames601And1202) {
  std::filesystem::create_directories("modules/pc");
  std::filesystem::copy_file(std::filesystem::path(GLIDING_SOURCE_DIR) / "addon/modules/pc/Nimbra.xml",
                             "modules/pc/Nimbra.xml");
  Create();
  const long before = host::meter::PluginAllocations();
  Steps(1300);
  EXPECT_EQ(host::meter::PluginAllocations(), before) << "the time slice and the variation allocate nothing";

  ASSERT_EQ(Sent().size(), 3u);
  EXPECT_EQ(Sent()[0].frame, 1);
  EXPECT_EQ(Sent()[1].frame, 601);
  EXPECT_EQ(Sent()[2].frame, 1202);
  ExpectDefaultsUnscaled(Sent()[0].weather);
  const frame::WeatherRecord& varied = Sent()[1].weather;  // at 13:10
  EXPECT_EQ(varied.surfaceTemperature, 74);
  EXPECT_EQ(varied.dewPoint, 49);
  EXPECT_EQ(varied.layerBase, 8989);
  EXPECT_EQ(varied.layerHeight, 3997);
}

TEST_F(Nimbra, TheVariationScalesTheSettingsByTheHourOfDay) {
  const struct {
    int hour, surface, dewPoint, layerBase, layerHeight;
  } table[] = {
      {0, 60, 41, 7500, 3600},  {6, 71, 47, 8625, 3900},  {12, 75, 49, 9000, 4000},
      {13, 74, 49, 8989, 3997}, {18, 71, 47, 8625, 3900}, {23, 62, 42, 7739, 3663},
  };
  // A zero period: the first slice applies the set-up and varies at once.
  for (const auto& row : table) {
    SCOPED_TRACE("hour " + std::to_string(row.hour));
    WriteHourAndPeriod(row.hour, "0");
    host::Instance* instance = Create();
    const std::size_t first = Sent().size();
    Steps(1);
    ASSERT_EQ(Sent().size(), first + 2);
    const frame::WeatherRecord& set = Sent()[first].weather;
    ExpectDefaultsUnscaled(set);
    const frame::WeatherRecord& w = Sent()[first + 1].weather;
    EXPECT_EQ(w.surfaceTemperature, row.surface);
    EXPECT_EQ(w.dewPoint, row.dewPoint);
    EXPECT_EQ(w.layerBase, row.layerBase);
    EXPECT_EQ(w.layerHeight, row.layerHeight);
    EXPECT_EQ(w.visibility, set.visibility);
    EXPECT_EQ(w.altimeter, set.altimeter);
    EXPECT_EQ(w.layerActive, set.layerActive);
    EXPECT_EQ(w.layerType, set.layerType);
    EXPECT_EQ(w.windFluctuates, set.windFluctuates);
    host_->DestroyInstance(instance);
  }
}

// The hour comes from the host's clock at each variation: the first frame
// sets the clock to 11:00, and the variation 60 frames of a minute later
// finds 12:00 and scales as at noon.
TEST_F(Nimbra, TheVariationTakesTheHourTheClockHasReached) {
  WriteHourAndPeriod(11, "3600");
  Create();
  Steps(61, 60.0);
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[1].frame, 61);
  ExpectClock(Clock(), 12, 0, 0);
  const frame::WeatherRecord& w = Sent()[1].weather;
  EXPECT_EQ(w.surfaceTemperature, 75);
  EXPECT_EQ(w.layerHeight, 4000);
}

// At midnight f = 1 - 144 x 0.001388799981214106 (the curve's constant in
// single precision) = 0.800012802705...; 187497 x f = 150000.00047, where
// the constant's decimal 0.0013888 would give 149999.99996.
TEST_F(Nimbra, TheDayCurveUsesItsConstantInSinglePrecision) {
  WriteSettings(
      "<PARAMS><TIME_HOUR>0</TIME_HOUR><METEO_TIMER_SEC>0</METEO_TIMER_SEC>"
      "<WEATHER><SURFACE_TEMP>187497</SURFACE_TEMP></WEATHER></PARAMS>");
  Create();
  Steps(1);
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[1].weather.surfaceTemperature, 150000);
}

TEST_F(Nimbra, AZeroOrNegativePeriodVariesOnEveryFrameWithTimeInIt) {
  WriteHourAndPeriod(12, "-5");
  host::Instance* instance = Create();
  Steps(5);
  EXPECT_EQ(Sent().size(), 6u);
  host_->DestroyInstance(instance);

  WriteHourAndPeriod(12, "0");
  Create();
  Steps(3, 0.0);
  EXPECT_EQ(Sent().size(), 7u) << "the set-up is applied, but no time has passed, so none is above the period";
}

struct Wind {
  std::int32_t direction, speed, gust;
  bool operator==(const Wind&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Wind& w) {
  return out << w.direction << "/" << w.speed << "G" << w.gust;
}

std::vector<Wind> WindsSent(const std::vector<host::WeatherChange>& sent) {
  std::vector<Wind> winds;
  for (const host::WeatherChange& change : sent) {
    winds.push_back({change.weather.windDirection, change.weather.windSpeed, change.weather.gustSpeed});
  }
  return winds;
}

// The set-up's wind and three variations for a creation at a given calendar
// second. Worked out with a separate script from the generator's recurrence
// (x = 214013 x + 2531011 mod 2^32, a draw is bits 16 to 30 of x) and the
// draws: direction r mod 360, speed r mod 10 + 1, gust speed + 1 + r mod 2,
// then steps of r mod 10 - 5 and r mod 6 - 3. The calendar before 1970 is a
// negative second, which seeds as its 32-bit pattern.
TEST_F(Nimbra, TheWindFollowsTheSeedOfTheCreationExactly) {
  const struct {
    std::int64_t calendar;
    std::vector<Wind> winds;
  } cases[] = {
      // steps +2/+2, 0/+2, -3/0
      {0, {{38, 10, 11}, {40, 12, 14}, {40, 14, 15}, {37, 14, 15}}},
      // 0/+1; -1/-3, the speed 2 - 3 floored at 0; +2/0, 358 + 2 turns to 0
      {1'700'002'641, {{359, 1, 2}, {359, 2, 3}, {358, 0, 2}, {0, 0, 2}}},
      // -4/-2: 4 - 4 is 0 and stays, 1 - 2 floored; -1/-3: 0 - 1 turns to 359; +3/-1: 359 + 3 turns to 2
      {-85'359, {{4, 1, 2}, {0, 0, 1}, {359, 0, 2}, {2, 0, 2}}},
  };
  WriteHourAndPeriod(12, "0");
  for (const auto& c : cases) {
    SCOPED_TRACE("calendar " + std::to_string(c.calendar));
    const std::size_t first = Sent().size();
    host::Instance* instance = nullptr;
    {
      const testing_support::FixedCalendar calendar(c.calendar);
      instance = Create();
    }
    Steps(3);
    ASSERT_EQ(Sent().size(), first + 4);
    const std::vector<Wind> winds = WindsSent(Sent());
    EXPECT_EQ(std::vector<Wind>(winds.begin() + first, winds.end()), c.winds);
    host_->DestroyInstance(instance);
  }
}

TEST_F(Nimbra, TheWindKeepsWithinItsStepsOverALongRun) {
  WriteHourAndPeriod(12, "0");
  {
    const testing_support::FixedCalendar calendar(1'000'000'000);
    Create();
  }
  Steps(3000);
  ASSERT_EQ(Sent().size(), 3001u);
  EXPECT_EQ(WindsSent(Sent())[0], (Wind{326, 1, 3})) << "worked out as for the exact walks";

  for (std::size_t i = 0; i < Sent().size(); ++i) {
    const frame::WeatherRecord& w = Sent()[i].weather;
    ASSERT_GE(w.windDirection, 0);
    ASSERT_LE(w.windDirection, 359);
    ASSERT_GE(w.windSpeed, 0);
    ASSERT_TRUE(w.gustSpeed == w.windSpeed + 1 || w.gustSpeed == w.windSpeed + 2) << i;
    if (i == 0) continue;
    const frame::WeatherRecord& before = Sent()[i - 1].weather;
    const int turn = (w.windDirection - before.windDirection + 360) % 360;
    ASSERT_TRUE(turn <= 4 || turn >= 355) << i;
    const int change = w.windSpeed - before.windSpeed;
    ASSERT_TRUE((change >= -3 && change <= 2) || (w.windSpeed == 0 && before.windSpeed < 3)) << i;
  }
}

// The set-up draws from the seed of its own creation; a later request for
// any pair starts the variations on a fresh sequence.
TEST_F(Nimbra, ACreationRequestForAnotherPairStillReseeds) {
  WriteHourAndPeriod(12, "0");
  {
    const testing_support::FixedCalendar calendar(1'700'002'641);
    Create();
  }
  {
    const testing_support::FixedCalendar calendar(1'000'000'000);
    frame::InstanceRecord* untouched = nullptr;
    host_->Call(*plugin_, plugin_->callbacks.onCreateInstance, frame::tag::subs, frame::tag::thra, &untouched);
    EXPECT_EQ(untouched, nullptr);
  }
  Steps(3);
  // Worked out as above: the set-up from 1700002641, then steps +1/+1,
  // -4/+2, 0/-1 from 1000000000 (359 + 1 turns to 0).
  EXPECT_EQ(WindsSent(Sent()), (std::vector<Wind>{{359, 1, 2}, {0, 2, 4}, {356, 4, 5}, {356, 3, 5}}));
}

TEST_F(Nimbra, UnlistedBytesStayZeroAndOnlyTheLowByteOfWindFluctuatesIsSent) {
  WriteSettings(
      "<PARAMS><METEO_TIMER_SEC>0</METEO_TIMER_SEC><WEATHER><WIND_FLUCTUATES>257</WIND_FLUCTUATES>"
      "<SURFACE_TEMP>-40</SURFACE_TEMP><LAYER_HEIGHT>-1</LAYER_HEIGHT></WEATHER></PARAMS>");
  Create();
  Steps(3);
  ASSERT_EQ(Sent().size(), 4u);
  for (const host::WeatherChange& change : Sent()) {
    unsigned char byte36 = 0;
    std::memcpy(&byte36, reinterpret_cast<const unsigned char*>(&change.weather) + 36, 1);
    EXPECT_EQ(byte36, 1);
    ExpectUnlistedBytesZero(change.weather);
  }
  EXPECT_EQ(Sent()[0].weather.surfaceTemperature, -40);
}

TEST_F(Nimbra, FilesThatHoldNoSettingsGiveTheDefaults) {
  const std::string files[] = {
      "",
      "<?xml version=\"1.0\"?>\n<PARAMS><TIME_HOUR>3</TIME_HOUR><WEATHER><SURFACE_TEMP>90</SURFACE_TEMP>"
      "</WEATHER></PARAMS>",
      "<params><TIME_HOUR>3</TIME_HOUR></params>",
  };
  for (const std::string& text : files) {
    SCOPED_TRACE(text);
    WriteSettings(text);
    host::Instance* instance = Create();
    Steps(1);
    ASSERT_FALSE(Sent().empty());
    ExpectDefaultsUnscaled(Sent().back().weather);
    ExpectClock(Clock(), 13, 0, 0);
    const std::size_t sent = Sent().size();
    Steps(599);
    EXPECT_EQ(Sent().size(), sent) << "600 s is not above the default period";
    Steps(1);
    EXPECT_EQ(Sent().size(), sent + 1);
    host_->DestroyInstance(instance);
  }
}

TEST_F(Nimbra, KeysWithoutNumbersLeaveZeroAndTheEarlierPeriod) {
  std::string text = "<PARAMS><TIME_HOUR>x</TIME_HOUR><METEO_TIMER_SEC>soon</METEO_TIMER_SEC><WEATHER>";
  for (const char* key : {"VISIBILITY", "ALTIMETER", "SURFACE_TEMP", "DEW_POINT_TEMP", "LAYER_ACTIVE", "LAYER_TYPE",
                          "LAYER_ALT", "LAYER_HEIGHT", "WIND_FLUCTUATES"}) {
    text += std::string("<") + key + "> n/a </" + key + ">";
  }
  // A case-insensitive match of the host path finds this file too.
  testing_support::WriteFile("modules/Pc/NIMBRA.XML", text + "</WEATHER></PARAMS>");
  Create();
  Steps(40);
  ASSERT_EQ(Sent().size(), 2u);
  const frame::WeatherRecord& w = Sent()[0].weather;
  EXPECT_EQ(w.visibility, 0.0);
  EXPECT_EQ(w.altimeter, 0.0);
  EXPECT_EQ(w.surfaceTemperature, 0);
  EXPECT_EQ(w.dewPoint, 0);
  EXPECT_EQ(w.windFluctuates, 0);
  EXPECT_EQ(w.layerActive, 0);
  EXPECT_EQ(w.layerBase, 0);
  EXPECT_EQ(w.layerType, 0);
  EXPECT_EQ(w.layerHeight, 0);
  EXPECT_EQ(Sent()[1].frame, 31) << "the period before any read, 30 s";
}

TEST_F(Nimbra, ALaterInstanceSetsUpAgainFromTheFile) {
  WriteHourAndPeriod(9, "600");
  host::Instance* first = Create();
  Steps(2);
  host_->DestroyInstance(first);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);

  WriteHourAndPeriod(17, "600");
  Create();
  EXPECT_EQ(host_->ledger.shownMessages.size(), 2u);
  Steps(1);
  ASSERT_EQ(Sent().size(), 2u);
  ExpectClock(Clock(), 17, 0, 0);
}

}  // namespace
