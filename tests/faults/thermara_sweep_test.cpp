// The thermal field under every fault: its settings stream, its marker
// definition files written, read, closed and removed, the markers' objects
// and their model files, and its memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/tags.h"
#include "tests/faults/sweep.h"

namespace {

using namespace fault_sweep;
using namespace frame::tag;

struct ThermaraSeen {
  std::vector<std::string> markerModels;  // after the set-up, in creation order
  std::size_t markersShown = 0;           // given the option that shows them
  std::size_t filesLeft = 0;              // in data/ after the set-up
  std::vector<std::string> texts;         // every thermal text, in order
  double climb = 0.0;                     // of the user's aircraft over the session
};

// Time slices while the instance lives; each sends at least the zero text.
constexpr std::size_t kThermaraSlices = 301;

// Lift anywhere a thermal is placed: every area is of a code and value that
// places an active one.
ThermaraSeen FlyThermara(host::Host& h) {
  ThermaraSeen seen;
  h.world.terrain.SetDefaultTile(host::world::Tile{61, 40000.0f, 0.0});
  host::world::WorldObject& user = h.world.objects.User();
  user.position = frame::Position{1050.0, 1050.0, 3000.0};  // the middle of tile (17, 17)

  host::Instance* instance = h.CreateInstance(subs, thra);
  for (const auto& [id, object] : h.world.objects.All()) {
    if (object->isUser) continue;
    seen.markerModels.push_back(object->model);
    if (object->option == 2048) ++seen.markersShown;
  }
  for (const auto& entry : std::filesystem::directory_iterator("data")) {
    if (entry.path().filename() != ".keep") ++seen.filesLeft;
  }

  // Areas are measured from where the last lift pass saw the user: one frame
  // to be seen, then a new tile whose areas place three thermals on the row
  // of tiles south of it, and into the middle one of those.
  h.Step(1.0 / 30.0);
  user.position = frame::Position{990.0, 1050.0, 3000.0};
  h.Step(1.0 / 30.0);
  user.position = frame::Position{930.0, 1050.0, 3000.0};
  for (std::size_t frame = 2; frame < kThermaraSlices; ++frame) h.Step(1.0 / 30.0);
  seen.climb = user.position.altitude - 3000.0;
  h.DestroyInstance(instance);
  for (int frame = 0; frame < 10; ++frame) h.Step(1.0 / 30.0);
  for (const host::GaugeMessage& message : h.ledger.messages) seen.texts.push_back(message.text);
  return seen;
}

void ExpectThermaraPlain(const ThermaraSeen& plain) {
  EXPECT_EQ(plain.markerModels.size(), 6u);  // two names, three thermals
  EXPECT_EQ(plain.filesLeft, 0u);
  EXPECT_GT(plain.climb, 0.0);
}

// The settings file as a read cut short leaves it: its first half.
void HalveSettings(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "modules" / "pc" / "Thermara.txt";
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
}

void ExpectThermara(const ThermaraSeen&, const ThermaraSeen&, const Fault&);

const Subject<ThermaraSeen> kThermara{
    "thermara",
    FlyThermara,
    ExpectThermaraPlain,
    ExpectThermara,
    {FaultSite::kOpenStream, FaultSite::kReadStream, FaultSite::kAllocateMemory, FaultSite::kCreateWorldObject,
     FaultSite::kReadObjectFile, FaultSite::kReadModelFile, FaultSite::kWriteFile, FaultSite::kWriteText,
     FaultSite::kCloseFile, FaultSite::kRemoveFile},
};

// A set-up from the settings file's first half, without a fault.
const ThermaraSeen& FromHalfSettings() {
  static const ThermaraSeen seen = Fly(kThermara, Fault::None(), HalveSettings).seen;
  return seen;
}

// Marker m makes call m + 1 at each of its sites; its definition file is
// written with the fopen, then read for the object, then removed.
bool MarkerLost(const Fault& fault, std::size_t m) {
  const long k = long(m) + 1;
  return fault.Failed(FaultSite::kCreateWorldObject, k) || fault.Failed(FaultSite::kWriteFile, k) ||
         fault.Failed(FaultSite::kReadObjectFile, k) || fault.Failed(FaultSite::kCloseFile, k);
}

std::vector<std::string> MarkersLeft(const std::vector<std::string>& plain, const Fault& fault) {
  std::vector<std::string> left;
  for (std::size_t m = 0; m < plain.size(); ++m) {
    if (!MarkerLost(fault, m)) left.push_back(plain[m]);
  }
  return left;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t i = 0;
  for (const std::string& item : whole) {
    if (i < part.size() && part[i] == item) ++i;
  }
  return i == part.size();
}

// A definition missing a line may still make an object: of its model, or of
// the value before it in the file. (Where the C library writes a character
// at a time, one missing character makes any name.)
bool IsPlainOrDamaged(const std::vector<std::string>& seen, const std::vector<std::string>& plain) {
  return std::all_of(seen.begin(), seen.end(), [&](const std::string& model) {
    return model == "norm" || std::find(plain.begin(), plain.end(), model) != plain.end();
  });
}

// One file written with a line missing: that one marker is left out or
// changed, the others are as they were.
bool DiffersInOneMarkerAtMost(const std::vector<std::string>& seen, const std::vector<std::string>& plain) {
  if (seen.size() == plain.size()) {
    std::size_t differing = 0;
    for (std::size_t m = 0; m < seen.size(); ++m) differing += seen[m] != plain[m];
    return differing <= 1;
  }
  return seen.size() + 1 == plain.size() && IsSubsequence(seen, plain);
}

// Every write failing from a line of one file on: the markers before it as
// they were, that one left out or changed, none after it.
bool CutAtOneMarker(const std::vector<std::string>& seen, const std::vector<std::string>& plain) {
  if (seen.size() > plain.size()) return false;
  for (std::size_t m = 0; m + 1 < seen.size(); ++m) {
    if (seen[m] != plain[m]) return false;
  }
  return true;  // the last one may be the damaged one
}

void ExpectThermara(const ThermaraSeen& whole, const ThermaraSeen& seen, const Fault& fault) {
  EXPECT_EQ(seen.markersShown, seen.markerModels.size());
  if (!fault.Touches(FaultSite::kRemoveFile)) {
    EXPECT_EQ(seen.filesLeft, 0u);
  }
  if (fault.Failed(FaultSite::kOpenStream, 1) || fault.Lost(FaultSite::kReadStream, 1)) {
    // Defaults kept: no ceiling, so every thermal stays inactive, and no names.
    EXPECT_TRUE(seen.markerModels.empty());
    EXPECT_EQ(seen.climb, 0.0);
    EXPECT_EQ(seen.texts, std::vector<std::string>(kThermaraSlices, "0 0 0 0 0 0"));
    return;
  }
  // The settings as far as they were read: whole, or the half a short read
  // gave. Thermals and lift do not depend on markers or their memory.
  const ThermaraSeen& plain = fault.Shortened(FaultSite::kReadStream, 1) ? FromHalfSettings() : whole;
  if (!fault.Touches(FaultSite::kWriteText)) {
    EXPECT_TRUE(IsPlainOrDamaged(seen.markerModels, plain.markerModels));
  }
  EXPECT_LE(seen.markerModels.size(), plain.markerModels.size());
  EXPECT_EQ(seen.texts, plain.texts);
  EXPECT_EQ(seen.climb, plain.climb);
  if (fault.OnlyAt({FaultSite::kOpenStream, FaultSite::kReadStream})) {
    EXPECT_EQ(seen.markerModels, plain.markerModels);
    return;
  }
  if (fault.IsPair()) {
    // The other fault moves the calls of this one: only what holds whatever
    // failed.
    EXPECT_TRUE(IsSubsequence(seen.markerModels, plain.markerModels) || fault.Touches(FaultSite::kWriteText) ||
                fault.Touches(FaultSite::kRemoveFile))
        << "markers made up";
    return;
  }
  const Arming& a = fault.armings[0];
  switch (a.site) {
    case FaultSite::kAllocateMemory:
      EXPECT_TRUE(IsSubsequence(seen.markerModels, plain.markerModels)) << "markers made up from lost memory";
      break;
    case FaultSite::kWriteText:
      if (a.mode == FaultMode::kOnce) {
        EXPECT_TRUE(DiffersInOneMarkerAtMost(seen.markerModels, plain.markerModels));
      } else {
        EXPECT_TRUE(CutAtOneMarker(seen.markerModels, plain.markerModels));
      }
      break;
    case FaultSite::kRemoveFile: {
      // A file left behind is rewritten by the next marker of its name, which
      // removes it again; only the last of each name can stay.
      EXPECT_EQ(seen.markerModels, plain.markerModels);
      const std::size_t names = 2;
      std::size_t left = 0;
      for (std::size_t m = plain.markerModels.size() - names; m < plain.markerModels.size(); ++m) {
        left += fault.Failed(FaultSite::kRemoveFile, long(m) + 1);
      }
      EXPECT_EQ(seen.filesLeft, left);
      break;
    }
    case FaultSite::kReadObjectFile:
      // Half a definition is no definition.
      EXPECT_EQ(seen.markerModels, MarkersLeft(plain.markerModels, fault));
      break;
    case FaultSite::kReadModelFile:
      // The model's file gives only the sizes: the marker stays.
      EXPECT_EQ(seen.markerModels, plain.markerModels);
      break;
    default:
      EXPECT_EQ(seen.markerModels, MarkersLeft(plain.markerModels, fault));
  }
}

TEST(FaultSweep, Thermara) { SweepSingle(kThermara); }
TEST(FaultPairSweep, Thermara) { SweepPairs(kThermara); }

}  // namespace
