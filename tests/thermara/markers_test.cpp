// The marker objects through the host: created at set-up from files that do
// not stay, moved onto the active thermals, refused for unsafe names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/thermara/thermara_fixture.h"

namespace thermara_test {
namespace {

using Markers = Thermara;

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(Markers, SetUpMakesThreeGroupsInFileOrderAndLeavesNoFile) {
  WriteSettings(kSettings);
  StartInstance();
  std::vector<std::string> models;
  for (const host::world::WorldObject* marker : CreatedObjects()) {
    models.push_back(marker->model);
    EXPECT_EQ(marker->option, 2048);
    EXPECT_EQ(marker->sourceFile, "data//" + marker->model + ".txt");
  }
  EXPECT_EQ(models, (std::vector<std::string>{"cloud", "core", "cloud", "core", "cloud", "core"}));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("data")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{".keep"});
}

// Marker m adds m to both coordinates of its slot's running position.
TEST_F(Markers, ActiveSlotsCarryTheirGroupsAtTheCeiling) {
  WriteSettings(kSettings);
  StartInstance();
  PutUser(5000.0, 5000.0, 3000.0);
  PlaceAt(5000.0, 5000.0);  // slot 0
  PlaceAt(100.0, 200.0);    // slot 1; slot 2 stays inactive
  Frame();
  struct Expected {
    double x, y, altitude;
  };
  const Expected expected[] = {{5000.0, 5000.0, kCeiling},
                               {5001.0, 5001.0, kCeiling},
                               {102.0, 202.0, kCeiling},
                               {105.0, 205.0, kCeiling},
                               {0.0, 0.0, 0.0},
                               {0.0, 0.0, 0.0}};
  const std::vector<const host::world::WorldObject*> markers = CreatedObjects();
  ASSERT_EQ(markers.size(), 6u);
  for (std::size_t m = 0; m < markers.size(); ++m) {
    EXPECT_EQ(markers[m]->position.x, expected[m].x) << m;
    EXPECT_EQ(markers[m]->position.y, expected[m].y) << m;
    EXPECT_EQ(markers[m]->position.altitude, expected[m].altitude) << m;
  }
}

// A name that could reach outside the data folder gets no file and no
// object; the file its path would reach is neither written nor deleted.
TEST_F(Markers, UnsafeNamesAreRefused) {
  struct Case {
    const char* name;  // as the settings file gives it
    const char* reached;
  };
  const Case cases[] = {
      {"\"\"", "data/.txt"},
      {"../victim", "victim.txt"},
      {"..\\victim", "victim.txt"},
      {"sub/victim", "data/sub/victim.txt"},
      {"sub\\victim", "data/sub/victim.txt"},
      {"c:victim", "data/c:victim.txt"},
      {"..", "data/...txt"},
      {"a..b", "data/a..b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    testing_support::WriteFile(c.reached, "keep");
    WriteSettings(std::string("2 75 5330 0.5 2 cloud ") + c.name);
    StartInstance();
    std::vector<std::string> models;
    for (const host::world::WorldObject* marker : CreatedObjects()) models.push_back(marker->model);
    EXPECT_EQ(models, (std::vector<std::string>{"cloud", "cloud", "cloud"}));
    EXPECT_EQ(Contents(c.reached), "keep");
    std::filesystem::remove(c.reached);
  }
}

// Markers of a model the host ships take its size and rest height.
TEST_F(Markers, AShippedModelFileGivesItsRestHeight) {
  testing_support::WriteFile("cloud.boy",
                             "<bgno>\n<wobj>\nmobj\n<bgno>\n<modl>\nnorm\ncloud\n<size>\n0.02\n<rest>\n12\n"
                             "<endo>\n<endo>\n");
  WriteSettings(kSettings);
  StartInstance();
  const std::vector<const host::world::WorldObject*> markers = CreatedObjects();
  ASSERT_EQ(markers.size(), 6u);
  EXPECT_EQ(markers[0]->restHeightFeet, 12.0);
  EXPECT_EQ(markers[0]->size, 0.02);
  EXPECT_EQ(markers[1]->restHeightFeet, 0.0);
}

// The host refuses to destroy an object whose record's first word is not 0;
// the plug-in clears it whatever it holds.
TEST_F(Markers, DestroyingAMarkerClearsItsRecordsFirstWord) {
  WriteSettings(kSettings);
  StartInstance();
  ASSERT_EQ(CreatedObjects().size(), 6u);
  for (const auto& [id, object] : host_->world.objects.All()) {
    if (object->record) std::memset(&object->record->pluginWord, 0xa5, sizeof object->record->pluginWord);
  }
  host_->DestroyInstance(instance_);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  EXPECT_TRUE(host_->ledger.breaches.empty());
}

TEST_F(Markers, AfterTheInstanceEndsNothingIsPlaced) {
  WriteSettings(kSettings);
  StartInstance();
  PutUser(5000.0, 5000.0, 3000.0);
  PlaceAt(5000.0, 5000.0);
  host_->DestroyInstance(instance_);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  host_->ledger.serviceCalls = {};
  host_->Call(*plugin_, plugin_->callbacks.onTimeSlice, nullptr, 0.0f);
  EXPECT_EQ(host_->ledger.serviceCalls[285], 0);  // HostComputeOrientation
}

}  // namespace
}  // namespace thermara_test
