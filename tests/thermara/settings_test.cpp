// Reading the settings file once per instance, what it allocates, and the
// files that leave the defaults in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/service_list.h"
#include "tests/thermara/thermara_fixture.h"

namespace thermara_test {
namespace {

using Settings = Thermara;

long Opens(const host::Host& host) { return host.ledger.serviceCalls[29]; }   // HostOpenStream
long Closes(const host::Host& host) { return host.ledger.serviceCalls[30]; }  // HostCloseStream
long Reads(const host::Host& host) {
  const auto& calls = host.ledger.serviceCalls;
  return calls[37] + calls[39] + calls[40] + calls[41];  // HostReadStreamInt, Float, Double, String
}

TEST_F(Settings, ReadOnceAndAgainAfterTheInstanceEnds) {
  WriteSettings(kSettings);
  StartInstance();
  // A second start of the same instance must neither reopen the file nor add markers, so the count
  // stays at six.
  host_->Call(*plugin_, plugin_->callbacks.onInstanceStart, instance_->record);
  EXPECT_EQ(Opens(*host_), 1);
  EXPECT_EQ(CreatedObjects().size(), 6u);

  host_->DestroyInstance(instance_);
  EXPECT_EQ(CreatedObjects().size(), 0u);
  StartInstance();
  // The ledger counts over the host's whole life, so 2 means one open per instance.
  EXPECT_EQ(Opens(*host_), 2);
  EXPECT_EQ(CreatedObjects().size(), 6u);
}

TEST_F(Settings, TwoNamesTakeANameTableTwoTextsAndASixMarkerTable) {
  WriteSettings(kSettings);
  StartInstance();
  // Each text takes its length plus a null: 6 for cloud, 5 for core. Three thermal slots with two
  // names each give six marker records of 32 bytes.
  const std::size_t nameTable = 2 * sizeof(char*), names = 6 + 5, markerTable = 6 * 32;
  // In order: the instance memory, the name table, the two texts and the marker table.
  EXPECT_EQ(host_->memory.Outstanding(), 1u + 1u + 2u + 1u);
  EXPECT_EQ(host_->memory.OutstandingBytes(), 72u + nameTable + names + markerTable);
}

TEST_F(Settings, ANameArrivesCutTo62Characters) {
  struct Case {
    std::size_t length;
    std::size_t arrives;
  };
  // 62 is the longest name that arrives whole and 63 the first that loses a character. One name
  // gives one marker per slot, three in all.
  for (const Case& c : {Case{62, 62}, Case{63, 62}, Case{70, 62}}) {
    SCOPED_TRACE(c.length);
    Reload();
    WriteSettings("2 75 5330 0.5 1 " + std::string(c.length, 'm'));
    StartInstance();
    ASSERT_EQ(CreatedObjects().size(), 3u);
    EXPECT_EQ(CreatedObjects()[0]->model, std::string(c.arrives, 'm'));
  }
}

// Radius in nautical miles times 6076 feet; a missing radius keeps 0.5.
TEST_F(Settings, RadiusDecidesWhereTheLiftEnds) {
  struct Case {
    const char* settings;
    double radiusArcSeconds;  // feet / (6076 / 60)
  };
  // 0.5 nautical miles is 3038 feet, and 3038 / (6076 / 60) gives 30 arc-seconds; 1.25 gives 75.
  const Case cases[] = {{"2 75 5330 0.5 0", 30.0}, {"2 75 5330 1.25 0", 75.0}, {"2 75 5330", 30.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Reload();
    WriteSettings(c.settings);
    StartInstance();
    PutUser(5000.0, 5000.0, 3000.0);
    PlaceAt(5000.0, 5000.0);
    // Only x moves, so the offset is the whole distance; 0.01 arc-seconds, about a foot, to each
    // side brackets the edge.
    User().x = 5000.0 + c.radiusArcSeconds - 0.01;
    EXPECT_EQ(ClimbOfFrame(), 2.0);
    User().x = 5000.0 + c.radiusArcSeconds + 0.01;
    EXPECT_EQ(ClimbOfFrame(), 0.0);
  }
}

// Each leaves the plug-in running: it sends its texts, and thermals work
// when the numbers were read.
TEST_F(Settings, FilesThatGiveNoMarkersLeaveThePluginWorking) {
  struct Case {
    const char* name;
    const char* settings;  // null: no file
    bool dataFolder;
    bool thermalsActive;
    std::size_t blocks;  // held from host memory, the instance's own included
  };
  // With no data folder the tables and names are still held, the same five blocks as a normal
  // set-up with two names, although no marker exists.
  const Case cases[] = {
      {"missing file", nullptr, true, false, 1},
      {"zero names", "2 75 5330 0.5 0 cloud", true, true, 1},
      {"negative names", "2 75 5330 0.5 -3 cloud", true, true, 1},
      {"more names than a table can hold", "2 75 5330 0.5 2000000000 cloud", true, true, 1},
      {"nothing parses", "lift warm high wide many cloud", true, false, 1},
      {"no data folder: no object can be made", kSettings, false, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    // Reload keeps the scratch folder, so the settings of the case before would still be found
    // here.
    std::filesystem::remove_all("modules");
    if (!c.dataFolder) std::filesystem::remove_all("data");
    if (c.settings != nullptr) WriteSettings(c.settings);
    StartInstance();
    EXPECT_EQ(CreatedObjects().size(), 0u);
    EXPECT_EQ(host_->memory.Outstanding(), c.blocks);
    // A file that does not open is neither read nor closed.
    EXPECT_EQ(Reads(*host_) > 0, c.settings != nullptr);
    EXPECT_EQ(Closes(*host_), c.settings != nullptr ? 1 : 0);

    PutUser(5000.0, 5000.0, 3000.0);
    PlaceAt(5000.0, 5000.0);
    const std::vector<std::string> texts = Frame();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "0 0 0 0 0 0");
    // The second text appears only with an active thermal, so the count shows whether the placed
    // area was taken up.
    EXPECT_EQ(texts.size(), c.thermalsActive ? 2u : 1u);
    EXPECT_EQ(ClimbOfFrame(), c.thermalsActive ? 2.0 : 0.0);

    // Even a missing file counts as one attempt to open, and this second start must not try again.
    host_->Call(*plugin_, plugin_->callbacks.onInstanceStart, instance_->record);
    EXPECT_EQ(Opens(*host_), 1) << "the set-up counts as done";
    std::filesystem::create_directories("data");
  }
}

}  // namespace
}  // namespace thermara_test
