// The weather under every fault: its settings document read through the
// plug-in's own fopen and fread, and its memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/tags.h"
#include "tests/faults/sweep.h"

namespace {

using namespace fault_sweep;
using namespace frame::tag;

struct NimbraSeen {
  std::size_t weatherChanges = 0;
  std::size_t messagesShown = 0;
  // What the set-up sends: the settings as read, unscaled.
  bool setUp = false;
  frame::WeatherRecord first{};
};

// Past the first variation of the shipped ten-minute period.
NimbraSeen FlyNimbra(host::Host& h) {
  host::Instance* instance = h.CreateInstance(subs, nmbr);
  for (int frame = 0; frame < 320; ++frame) h.Step(2.0);
  h.DestroyInstance(instance);
  NimbraSeen seen{h.ledger.weatherChanges.size(), h.ledger.shownMessages.size()};
  if (!h.ledger.weatherChanges.empty()) {
    seen.setUp = true;
    seen.first = h.ledger.weatherChanges.front().weather;
  }
  return seen;
}

void ExpectNimbraPlain(const NimbraSeen& plain) {
  EXPECT_EQ(plain.weatherChanges, 3u);  // the set-up's weather and two variations
  EXPECT_EQ(plain.messagesShown, 1u);
}

const std::filesystem::path kDocument = std::filesystem::path("modules") / "pc" / "Nimbra.xml";

// A document whose every value differs from its default, so that a value
// the plug-in could not read shows. The weather first: half of the document
// is the first of them.
void WriteDocument(const std::filesystem::path& folder) {
  std::ofstream(folder / kDocument, std::ios::binary | std::ios::trunc)
      << "<PARAMS>\n  <WEATHER>\n    <VISIBILITY>20</VISIBILITY>\n    <ALTIMETER>30.12</ALTIMETER>\n"
         "    <SURFACE_TEMP>60</SURFACE_TEMP>\n    <DEW_POINT_TEMP>35</DEW_POINT_TEMP>\n"
         "    <LAYER_ACTIVE>0</LAYER_ACTIVE>\n    <LAYER_TYPE>2</LAYER_TYPE>\n    <LAYER_ALT>5000</LAYER_ALT>\n"
         "    <LAYER_HEIGHT>1000</LAYER_HEIGHT>\n    <WIND_FLUCTUATES>0</WIND_FLUCTUATES>\n  </WEATHER>\n"
         "  <TIME_HOUR>9</TIME_HOUR>\n  <METEO_TIMER_SEC>300</METEO_TIMER_SEC>\n</PARAMS>\n";
}

void RemoveDocument(const std::filesystem::path& folder) { std::filesystem::remove(folder / kDocument); }

// The document as a read cut short leaves it: the first half of what the
// first read got, which is the whole of this small file.
void HalveDocument(const std::filesystem::path& folder) {
  std::string text;
  {
    std::ifstream in(folder / kDocument, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(folder / kDocument, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
}

void ExpectNimbra(const NimbraSeen&, const NimbraSeen&, const Fault&);

const Subject<NimbraSeen> kNimbra{
    "nimbra",
    FlyNimbra,
    ExpectNimbraPlain,
    ExpectNimbra,
    {FaultSite::kAllocateMemory, FaultSite::kReadFile, FaultSite::kCloseFile},
    WriteDocument,
};

const NimbraSeen& Reference(Preparation prepare) {
  static const NimbraSeen without = Fly(kNimbra, Fault::None(), RemoveDocument).seen;
  static const NimbraSeen halved = Fly(kNimbra, Fault::None(), HalveDocument).seen;
  return prepare == RemoveDocument ? without : halved;
}

// The fields the settings give.
void ExpectSameSettings(const frame::WeatherRecord& seen, const frame::WeatherRecord& expected) {
  EXPECT_EQ(seen.visibility, expected.visibility);
  EXPECT_EQ(seen.surfaceTemperature, expected.surfaceTemperature);
  EXPECT_EQ(seen.dewPoint, expected.dewPoint);
  EXPECT_EQ(seen.altimeter, expected.altimeter);
  EXPECT_EQ(seen.windFluctuates, expected.windFluctuates);
  EXPECT_EQ(seen.layerActive, expected.layerActive);
  EXPECT_EQ(seen.layerBase, expected.layerBase);
  EXPECT_EQ(seen.layerType, expected.layerType);
  EXPECT_EQ(seen.layerHeight, expected.layerHeight);
}

void ExpectNimbra(const NimbraSeen& plain, const NimbraSeen& seen, const Fault& fault) {
  if (fault.Failed(FaultSite::kAllocateMemory, 1)) {
    // An instance with nowhere to keep its set-up flag is left alone.
    EXPECT_EQ(seen.weatherChanges, 0u);
    EXPECT_EQ(seen.messagesShown, 0u);
    return;
  }
  // A failed first read is a document that cannot be read: the defaults; a
  // short one, a shorter document. A failed read at the end is the end, and a
  // failed close of a document read changes nothing.
  const NimbraSeen& expected = fault.Lost(FaultSite::kReadFile, 1)        ? Reference(RemoveDocument)
                               : fault.Shortened(FaultSite::kReadFile, 1) ? Reference(HalveDocument)
                                                                          : plain;
  EXPECT_EQ(seen.weatherChanges, expected.weatherChanges);
  EXPECT_EQ(seen.messagesShown, expected.messagesShown);
  ASSERT_TRUE(seen.setUp);
  ExpectSameSettings(seen.first, expected.first);
}

// The document the session reads differs from the defaults in every value,
// so the sweep tells a lost document from a read one.
TEST(FaultSweep, NimbraDocumentShows) {
  const NimbraSeen plain = Fly(kNimbra, Fault::None()).seen;
  const NimbraSeen& defaults = Reference(RemoveDocument);
  EXPECT_NE(plain.weatherChanges, defaults.weatherChanges);
  EXPECT_NE(plain.first.visibility, defaults.first.visibility);
  EXPECT_NE(plain.first.layerHeight, defaults.first.layerHeight);
}

TEST(FaultSweep, Nimbra) { SweepSingle(kNimbra); }
TEST(FaultPairSweep, Nimbra) { SweepPairs(kNimbra); }

}  // namespace
