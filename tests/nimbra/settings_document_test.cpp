// The settings document reader: scanning, levels, tree building and lookup,
// on small documents, on the shipped settings file and on hostile ones.
#include "nimbra/settings_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nimbra/element_tree.h"
#include "nimbra/markup_parser.h"
#include "nimbra/tag_index.h"
#include "nimbra/weather_settings.h"
#include "tests/support/host_fixture.h"

namespace {

using nimbra::MarkupParser;
using nimbra::SettingsDocument;

// Neither number is a value in the lookup table's documents, so the out value tells three outcomes
// apart: a number read, a leaf without a usable number (-1 stays) and no leaf (-2).
constexpr std::int32_t kHeld = -1;      // what the out value holds before a lookup
constexpr std::int32_t kFallback = -2;  // the default a lookup is given

// The node's leaf of that name; a failure, and empty texts, when it has none.
const nimbra::LeafText& LeafOf(const nimbra::ElementNode& node, std::string_view name) {
  // Static, because the function returns a reference that must outlive the call. ADD_FAILURE
  // records the failure and goes on, so there has to be something to return; ASSERT cannot be used
  // in a function that returns a value.
  static const nimbra::LeafText kAbsent;
  const nimbra::LeafText* leaf = node.leaves.find(name);
  if (leaf == nullptr) ADD_FAILURE() << "no leaf " << name;
  return leaf != nullptr ? *leaf : kAbsent;
}

// One integer lookup in one document. found is what GetInteger returns, and it says that the leaf
// exists, not that it held a number: a self-closing leaf gives true and leaves value at kHeld.
struct LookupCase {
  const char* what;
  std::string document;
  const char* keyPath;
  bool found;
  std::int32_t value;  // out after GetInteger
};

// A label that starts with "..." goes on from the row above. Two rows traced: in
// "<A><A>1</A>2</A>" the outer A ends at the first "</A>", which leaves the inner A without a
// closing tag, so nothing is found inside. "</TIME_HOUR >" is not "</TIME_HOUR>", so TIME_HOUR and
// the B after it are lost, while the A before it stays.
const LookupCase kLookups[] = {
    {"white space around the number", "<PARAMS><TIME_HOUR> 13 </TIME_HOUR></PARAMS>", "PARAMS:TIME_HOUR", true, 13},
    {"an integer lookup stops at the '.'", "<PARAMS><WEATHER><VISIBILITY>29.5abc</VISIBILITY></WEATHER></PARAMS>",
     "PARAMS:WEATHER:VISIBILITY", true, 29},
    {"the later of two leaves", "<PARAMS><TIME_HOUR>1</TIME_HOUR><TIME_HOUR>2</TIME_HOUR></PARAMS>", "PARAMS:TIME_HOUR",
     true, 2},
    {"only the first of two containers is searched",
     "<PARAMS><WEATHER><A>1</A></WEATHER><WEATHER><A>2</A><B>3</B></WEATHER></PARAMS>", "PARAMS:WEATHER:B", false,
     kFallback},
    {"the first of two containers", "<PARAMS><WEATHER><A>1</A></WEATHER><WEATHER><A>2</A></WEATHER></PARAMS>",
     "PARAMS:WEATHER:A", true, 1},
    {"names are case-sensitive", "<params><WEATHER><VISIBILITY>5</VISIBILITY></WEATHER></params>",
     "PARAMS:WEATHER:VISIBILITY", false, kFallback},
    {"a self-closing leaf has empty text", "<PARAMS><TIME_HOUR/></PARAMS>", "PARAMS:TIME_HOUR", true, kHeld},
    {"a space before a closing '>' leaves the element incomplete",
     "<PARAMS><A>1</A><TIME_HOUR>13</TIME_HOUR ><B>2</B></PARAMS>", "PARAMS:TIME_HOUR", false, kFallback},
    {"... and the rest of that level is ignored", "<PARAMS><A>1</A><TIME_HOUR>13</TIME_HOUR ><B>2</B></PARAMS>",
     "PARAMS:B", false, kFallback},
    {"... but what came before it stays", "<PARAMS><A>1</A><TIME_HOUR>13</TIME_HOUR ><B>2</B></PARAMS>", "PARAMS:A",
     true, 1},
    {"attribute text is not interpreted", "<PARAMS><WEATHER id=1><A>4</A></WEATHER></PARAMS>", "PARAMS:WEATHER:A", true,
     4},
    {"an attribute on a leaf", "<PARAMS><A unit=\"s\">4</A></PARAMS>", "PARAMS:A", true, 4},
    {"only a space ends a name", "<PARAMS><A\tx>4</A\tx></PARAMS>", "PARAMS:A", false, kFallback},
    {"... so a name may hold a tab", "<PARAMS><A\tx>4</A\tx></PARAMS>", "PARAMS:A\tx", true, 4},
    {"a declaration first gives an empty tree", "<?xml version=\"1.0\"?>\n<PARAMS><A>4</A></PARAMS>", "PARAMS:A", false,
     kFallback},
    {"so does a comment", "<!-- settings --><PARAMS><A>4</A></PARAMS>", "PARAMS:A", false, kFallback},
    {"a '<' in a value makes a container", "<PARAMS><TIME_HOUR>1<2</TIME_HOUR></PARAMS>", "PARAMS:TIME_HOUR", false,
     kFallback},
    {"the first closing tag ends an element", "<PARAMS><A><A>1</A>2</A></PARAMS>", "PARAMS:A:A", false, kFallback},
    {"a second top-level container renames the root", "<OTHER><A>1</A></OTHER><PARAMS><B>2</B></PARAMS>", "PARAMS:A",
     true, 1},
    {"... and the old name is gone", "<OTHER><A>1</A></OTHER><PARAMS><B>2</B></PARAMS>", "OTHER:A", false, kFallback},
    {"an unnamed container's content lands in the enclosing one", "<PARAMS><><TIME_HOUR>5</TIME_HOUR></></PARAMS>",
     "PARAMS:TIME_HOUR", true, 5},
    {"an unnamed leaf is not kept", "<PARAMS><>5</></PARAMS>", "PARAMS:", false, kFallback},
    {"a leaf outside every container is ignored", "<TIME_HOUR>5</TIME_HOUR><PARAMS><A>1</A></PARAMS>",
     "PARAMS:TIME_HOUR", false, kFallback},
    {"text between elements is ignored", "junk <PARAMS> x <A>7</A> y </PARAMS> z", "PARAMS:A", true, 7},
    {"reading goes on after a container that ends with a self-closing element",
     "<PARAMS><WEATHER><A>1</A><X/></WEATHER><TIME_HOUR>7</TIME_HOUR></PARAMS>", "PARAMS:TIME_HOUR", true, 7},
    {"a closing tag inside the start tag closes nothing", "<PARAMS><A x</A>1</A></PARAMS>", "PARAMS:A", true, 1},
    {"a name may hold \"</\"", "<PARAMS><A</B>1</A</B><B>2</B></PARAMS>", "PARAMS:A</B", true, 1},
    {"... and its last piece's closing tag closes nothing", "<PARAMS><A</B>1</B></PARAMS>", "PARAMS:A</B", false,
     kFallback},
    {"a closing tag needs its '<'", "<PARAMS><A><B>1</B>x/A><C>2</C></A></PARAMS>", "PARAMS:A:C", true, 2},
    {"a closing tag past the enclosing element's closes nothing", "<PARAMS><A><B>1</A></B></PARAMS>", "PARAMS:A:B",
     false, kFallback},
    {"a closing tag is looked for within the enclosing element only",
     "<PARAMS><P><P>" + std::string(40, '>') + "<x/></P></PARAMS>", "PARAMS:P:P:x", false, kFallback},
    {"a '<' with no '>' ends the level", "<PARAMS><A>1</A><B<C>2</C></PARAMS>", "PARAMS:C", false, kFallback},
    {"a key path without ':' names no container", "<PARAMS><A>1</A></PARAMS>", "PARAMS", false, kFallback},
    {"a path that goes on past a leaf", "<PARAMS><A>1</A></PARAMS>", "PARAMS:A:B", false, kFallback},
    {"a number out of range leaves the value", "<PARAMS><A>99999999999</A></PARAMS>", "PARAMS:A", true, kHeld},
    {"an empty document", "", "PARAMS:A", false, kFallback},
    {"a container left open", "<PARAMS><A>1</A>", "PARAMS:A", false, kFallback},
};

TEST(SettingsDocument, LookupsFollowTheDocumentsShape) {
  for (const LookupCase& c : kLookups) {
    SCOPED_TRACE(c.what);
    SettingsDocument document;
    document.LoadText(c.document);
    // Set again for each row, because a lookup that finds a leaf without a usable number does not
    // write it.
    std::int32_t value = kHeld;
    EXPECT_EQ(document.GetInteger(c.keyPath, value, kFallback), c.found);
    EXPECT_EQ(value, c.value);
  }
}

// The integer lookup gives 29 for this text; the real one reads past the '.' and stops at the
// letters. value is deliberately carried from call to call: "words" is found but is no number, so
// the 29.5 must still be there, and the absent Y writes its default. Both 29.5 and 3.25 are exact
// in binary, so plain equality will do.
TEST(SettingsDocument, RealLookupsReadTheWholeNumber) {
  SettingsDocument document;
  document.LoadText("<PARAMS><WEATHER><VISIBILITY>29.5abc</VISIBILITY><X>words</X></WEATHER></PARAMS>");
  double value = -1.0;
  EXPECT_TRUE(document.GetReal("PARAMS:WEATHER:VISIBILITY", value, 0.0));
  EXPECT_EQ(value, 29.5);
  EXPECT_TRUE(document.GetReal("PARAMS:WEATHER:X", value, 0.0));
  EXPECT_EQ(value, 29.5);
  EXPECT_FALSE(document.GetReal("PARAMS:WEATHER:Y", value, 3.25));
  EXPECT_EQ(value, 3.25);
}

// The line break between WEATHER and its first element is dropped, but the spaces inside the
// VISIBILITY value stay: they are skipped when a number is read, not when the tree is built.
TEST(SettingsDocument, TreeKeepsNamesAttributesAndValueTextAsWritten) {
  SettingsDocument document;
  document.LoadText("<PARAMS a=b c><WEATHER id=1>\n<VISIBILITY> 45 </VISIBILITY><E x/></WEATHER></PARAMS>");
  const nimbra::ElementNode& root = document.Tree().Root();
  EXPECT_EQ(root.name, "PARAMS");
  EXPECT_EQ(root.attributes, "a=b c");
  ASSERT_EQ(root.children.size(), 1u);
  const nimbra::ElementNode& weather = *root.children[0];
  EXPECT_EQ(weather.attributes, "id=1");
  EXPECT_EQ(weather.parent, &root);
  EXPECT_EQ(LeafOf(weather, "VISIBILITY").value, " 45 ");
  EXPECT_EQ(LeafOf(weather, "E").value, "");
  EXPECT_EQ(LeafOf(weather, "E").attributes, "x");
}

// Past the one child a node keeps in place and each array it outgrows.
TEST(SettingsDocument, ManyChildrenKeepTheirOrder) {
  std::string text = "<PARAMS>";
  // C1 is also the beginning of C10 to C19, so the lookups below succeed only if whole names are
  // compared.
  for (int i = 0; i < 70; ++i)
    text += "<C" + std::to_string(i) + "><V>" + std::to_string(i) + "</V></C" + std::to_string(i) + ">";
  SettingsDocument document;
  document.LoadText(text + "</PARAMS>");
  const nimbra::ElementNode& root = document.Tree().Root();
  ASSERT_EQ(root.children.size(), 70u);
  for (int i = 0; i < 70; ++i) {
    EXPECT_EQ(root.children[i]->name, "C" + std::to_string(i));
    std::int32_t value = kHeld;
    EXPECT_TRUE(document.GetInteger("PARAMS:C" + std::to_string(i) + ":V", value, kFallback));
    EXPECT_EQ(value, i);
  }
}

TEST(SettingsDocument, LoadingAgainStartsFromAnEmptyTree) {
  SettingsDocument document;
  document.LoadText("<PARAMS><A>1</A><B>2</B></PARAMS>");
  document.LoadText("<PARAMS><A>3</A></PARAMS>");
  std::int32_t value = kHeld;
  EXPECT_TRUE(document.GetInteger("PARAMS:A", value, kFallback));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(document.GetInteger("PARAMS:B", value, kFallback));
}

class SettingsFile : public ::testing::Test {
 protected:
  std::filesystem::path File(const std::string& text) {
    const std::filesystem::path path = folder_.Path() / "settings.xml";
    // Binary mode, so that no platform writes "\r\n" for "\n"; the test of line ends needs its
    // bytes exactly as given.
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
  }
  testing_support::ScratchFolder folder_;
};

// The tree loaded first is what could be lost. An absent file leaves it alone, whereas an empty
// file counts as a document and clears it.
TEST_F(SettingsFile, AMissingFileChangesNothing) {
  SettingsDocument document;
  document.LoadText("<PARAMS><A>1</A></PARAMS>");
  document.Load((folder_.Path() / "absent.xml").string());
  std::int32_t value = kHeld;
  EXPECT_TRUE(document.GetInteger("PARAMS:A", value, kFallback));
  EXPECT_EQ(value, 1);
}

TEST_F(SettingsFile, AnEmptyFileClearsTheTree) {
  SettingsDocument document;
  document.LoadText("<PARAMS><A>1</A></PARAMS>");
  document.Load(File(""));
  std::int32_t value = kHeld;
  EXPECT_FALSE(document.GetInteger("PARAMS:A", value, kFallback));
  EXPECT_EQ(document.Tree().Root().name, "");
}

// Each "\r\n" becomes "\n", while the '\r' right before "</A>" has no '\n' after it and stays.
TEST_F(SettingsFile, LineEndsReadAsInTextMode) {
  SettingsDocument document;
  document.Load(File("<PARAMS>\r\n<A>1\r\n2\r</A>\r\n</PARAMS>\r\n"));
  EXPECT_EQ(LeafOf(document.Tree().Root(), "A").value, "1\n2\r");
}

// The file the main job's host folder ships holds every key, at its default.
TEST(ShippedSettings, HoldEveryKeyAtItsDefault) {
  SettingsDocument document;
  document.Load(std::string(GLIDING_SOURCE_DIR) + "/addon/modules/pc/Nimbra.xml");
  const nimbra::WeatherSettings& d = nimbra::kDefaultWeatherSettings;
  const struct {
    const char* key;
    double value;
  } keys[] = {
      {"PARAMS:TIME_HOUR", d.hour},
      {"PARAMS:METEO_TIMER_SEC", nimbra::kDefaultVariationPeriod},
      {"PARAMS:WEATHER:ALTIMETER", d.altimeter},
      {"PARAMS:WEATHER:VISIBILITY", d.visibility},
      {"PARAMS:WEATHER:SURFACE_TEMP", d.surfaceTemperature},
      {"PARAMS:WEATHER:DEW_POINT_TEMP", d.dewPoint},
      {"PARAMS:WEATHER:LAYER_ACTIVE", d.layerActive},
      {"PARAMS:WEATHER:LAYER_TYPE", d.layerType},
      {"PARAMS:WEATHER:LAYER_ALT", d.layerAltitude},
      {"PARAMS:WEATHER:LAYER_HEIGHT", d.layerHeight},
      {"PARAMS:WEATHER:WIND_FLUCTUATES", d.windFluctuates},
  };
  for (const auto& k : keys) {
    double value = -1.0;
    // A missing key would give -2 and a key without a number would keep -1, so the failure shows
    // which of the two it was.
    EXPECT_TRUE(document.GetReal(k.key, value, -2.0)) << k.key;
    EXPECT_EQ(value, k.value) << k.key;
  }
  // The loop above compares the file with the constants and would pass if both changed alike.
  // These lines fix the numbers themselves, so a new default has to be entered in the constants,
  // in the file and here.
  EXPECT_EQ(d.hour, 13);
  EXPECT_EQ(d.altimeter, 29.92);
  EXPECT_EQ(d.visibility, 45.0);
  EXPECT_EQ(d.surfaceTemperature, 75);
  EXPECT_EQ(d.dewPoint, 41);
  EXPECT_EQ(d.layerActive, 1);
  EXPECT_EQ(d.layerType, 4);
  EXPECT_EQ(d.layerAltitude, 7500);
  EXPECT_EQ(d.layerHeight, 2000);
  EXPECT_EQ(d.windFluctuates, 1);
  EXPECT_EQ(nimbra::kDefaultVariationPeriod, 600.0);
}

// Containers L1 ... Ln nested, a leaf V inside the innermost and a leaf AFTER
// beside L2 inside L1. V lies in level n + 1 of the document.
std::string Nested(int containers) {
  std::string text;
  for (int i = 1; i <= containers; ++i) text += "<L" + std::to_string(i) + ">";
  text += "<V>5</V>";
  // Closing tags come innermost first. At i == 1, with L2 already closed, AFTER goes in front of
  // the tag that closes L1: Nested(2) gives "<L1><L2><V>5</V></L2><AFTER>9</AFTER></L1>".
  for (int i = containers; i >= 1; --i) text += (i == 1 ? "<AFTER>9</AFTER></L" : "</L") + std::to_string(i) + ">";
  return text;
}

std::string PathTo(int containers, const std::string& leaf) {
  std::string path;
  for (int i = 1; i <= containers; ++i) path += "L" + std::to_string(i) + ":";
  return path + leaf;
}

TEST(SettingsNesting, LevelsUpToTheBoundAreReadAndDeeperOnesHoldNothing) {
  const int bound = MarkupParser::kMaxLevels;
  for (const int levels : {3, bound - 1, bound, bound + 1, bound + 2}) {
    SCOPED_TRACE("levels " + std::to_string(levels));
    const int containers = levels - 1;
    SettingsDocument document;
    document.LoadText(Nested(containers));
    std::int32_t value = kHeld;
    EXPECT_EQ(document.GetInteger(PathTo(containers, "V"), value, kFallback), levels <= bound);
    // AFTER lies in level 2, behind the whole nest, so finding it shows that reading went on once
    // the levels past the bound were passed over.
    EXPECT_TRUE(document.GetInteger("L1:AFTER", value, kFallback));
    EXPECT_EQ(value, 9);
  }
}

TEST(SettingsNesting, AHundredThousandLevelsGiveATreeAndNoCrash) {
  constexpr int kDeep = 100'000;
  SettingsDocument document;
  // Deep enough that one call per level, without a bound, could use up the stack. AFTER stands
  // behind the nest, so finding it means that the whole nest was passed.
  document.LoadText(Nested(kDeep));
  std::int32_t value = kHeld;
  EXPECT_TRUE(document.GetInteger("L1:AFTER", value, kFallback));
  EXPECT_EQ(value, 9);

  // One name throughout: the first closing tag ends the outermost element.
  std::string same;
  for (int i = 0; i < kDeep; ++i) same += "<A>";
  same += "1";
  for (int i = 0; i < kDeep; ++i) same += "</A>";
  document.LoadText(same);
  // The outermost A runs to the first "</A>" and holds the 99,999 start tags after its own, and
  // the 1. The next A finds no closing tag in that text, so the root gets its name and nothing
  // inside it is read.
  EXPECT_EQ(document.Tree().Root().name, "A");

  // Unclosed, and unnamed.
  std::string open(kDeep * 3, '<'), unnamed;
  for (int i = 0; i < kDeep; ++i) unnamed += "<>";
  for (int i = 0; i < kDeep; ++i) unnamed += "</>";
  for (const std::string* text : {&open, &unnamed}) {
    document.LoadText(*text);
    EXPECT_FALSE(document.GetInteger("A:B", value, kFallback));
  }
}

// Short documents of the reader's own punctuation, at random: every one
// gives a tree (no exception, no read beyond the text) and lookups answer.
TEST(SettingsRobustness, ArbitraryDocumentsOfTagCharactersNeverFail) {
  // A fixed seed, and remainders in place of a library distribution: the standard fixes the
  // numbers mt19937 gives, so the documents do not change with the platform.
  std::mt19937 random(12345);
  const char alphabet[] = "<>/ A1\n";
  for (int round = 0; round < 20'000; ++round) {
    std::string text(random() % 48, ' ');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    SettingsDocument document;
    ASSERT_NO_THROW(document.LoadText(text)) << text;
    std::int32_t value = kHeld;
    // The results depend on the random text and are not checked; the calls just have to come back.
    // ":" asks for two empty names, and an empty tree's root has an empty name too.
    document.GetInteger("A:A", value, kFallback);
    document.GetInteger(":", value, kFallback);
  }
}

// What a parse tells, one line a notification, to set two readings side by
// side.
class NotesTaken final : public nimbra::MarkupHandler {
 public:
  void ContainerStart(std::string_view name, std::string_view attributes) override {
    notes += "start " + std::string(name) + " " + std::string(attributes) + "\n";
  }
  void Leaf(std::string_view name, std::string_view value, std::string_view attributes) override {
    notes += "leaf " + std::string(name) + "=" + std::string(value) + " " + std::string(attributes) + "\n";
  }
  void ContainerEnd(std::string_view name, std::string_view) override { notes += "end " + std::string(name) + "\n"; }
  std::string notes;
};

std::string NotesOf(const std::string& text, MarkupParser::Reading reading) {
  NotesTaken taken;
  MarkupParser(taken, reading).Parse(text.data(), text.size());
  return taken.notes;
}

// Each reading on its own holds to the depth bound: the one-pass reading is
// checked against the other everywhere else.
TEST(SettingsReader, BothReadingsReadToTheDepthBoundAlike) {
  for (const int levels : {MarkupParser::kMaxLevels, MarkupParser::kMaxLevels + 1}) {
    SCOPED_TRACE("levels " + std::to_string(levels));
    const std::string text = Nested(levels - 1);
    const std::string notes = NotesOf(text, MarkupParser::Reading::kOnePass);
    EXPECT_EQ(notes, NotesOf(text, MarkupParser::Reading::kByLevel));
    // The comparison above would also pass if both readings went a level too far or stopped a
    // level too soon. This ties them to the bound, as V lies exactly in the level numbered levels.
    EXPECT_EQ(notes.find("leaf V=") != std::string::npos, levels <= MarkupParser::kMaxLevels);
  }
}

// Names of one length that agree in their first two and last two
// characters: the one-pass reading's filter puts them in one cell, so that
// which of them is open is asked of its table. Whatever that table holds,
// the one-pass reading tells what the level-by-level reading tells.
TEST(SettingsReader, NamesThatCrowdOneCellReadAsLevelByLevel) {
  // Starting at 1000 keeps four digits for i up to 8999, so the names differ just in the middle:
  // name(3) is "ab1003yz".
  const auto name = [](int i) {
    std::string digits = std::to_string(1000 + i);
    return "ab" + digits + "yz";
  };
  // Opening and closing tags of the names from `first` on, nested.
  const auto nest = [&](int first, int count) {
    std::pair<std::string, std::string> tags;
    for (int i = first; i < first + count; ++i) {
      tags.first += "<" + name(i) + ">";
      // Put in front, so that the tags close in reverse order: nest(0, 2) gives
      // "<ab1000yz><ab1001yz>" and "</ab1001yz></ab1000yz>".
      tags.second = "</" + name(i) + ">" + tags.second;
    }
    return tags;
  };
  const auto [open, close] = nest(0, 12);
  const auto [reopen, reclose] = nest(20, 6);
  const auto leaf = [&](int i, const char* value) { return "<" + name(i) + ">" + value + "</" + name(i) + ">"; };
  // The first case traced: element 3 of the nest ends at the closing tag of the leaf of its own
  // name inside it. Elements 4 to 11 then have no closing tag within it, so neither they nor V are
  // told, and the W that follows is a leaf of element 2. In the second case element 2 ends early
  // in the same way, and W goes to element 1.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"an element inside one of its own name ends its level",
       open + "<V>1</V>" + leaf(3, "2") + "<W>3</W>" + close + leaf(3, "4")},
      {"a closing tag of an outer element ends those inside it", open + "<V>1</V></" + name(2) + "><W>2</W>" + close},
      {"names closed are no longer open, and names opened again are", "<R>" + open + "<V>1</V>" + close + reopen +
                                                                          leaf(10, "2") + "<W>3</W>" + leaf(25, "4") +
                                                                          "<W>5</W>" + reclose + leaf(0, "6") + "</R>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NotesOf(c.text, MarkupParser::Reading::kOnePass), NotesOf(c.text, MarkupParser::Reading::kByLevel));
  }
  SettingsDocument document;
  // Index 2 is the case of names closed and opened again; the lookups below depend on its place in
  // the table.
  document.LoadText(cases[2].text);
  std::string inner = "R";
  for (int i = 20; i < 26; ++i) inner += ":" + name(i);
  std::int32_t value = kHeld;
  EXPECT_TRUE(document.GetInteger(inner + ":" + name(10), value, kFallback));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(document.GetInteger(inner + ":W", value, kFallback));
  EXPECT_EQ(value, 3);  // not 5: the level ends at the element named as the one around it
  // R also holds a container of this name, from the first nest. The last piece of a path names a
  // leaf, so the container does not hide the 6.
  EXPECT_TRUE(document.GetInteger("R:" + name(0), value, kFallback));
  EXPECT_EQ(value, 6);
}

// A second top-level container renames the root: a container path found
// under the old name is found no more.
TEST(SettingsTree, ARenamedRootIsNotFoundUnderItsOldName) {
  nimbra::ElementTree tree;
  tree.ContainerStart("PARAMS", "");
  tree.Leaf("A", "1", "");
  tree.ContainerEnd("PARAMS", "");
  // This lookup has to come before the rename: if the tree remembers a container it has found,
  // there must be something remembered for the later lookup to get wrong.
  ASSERT_NE(tree.FindLeaf("PARAMS:A"), nullptr);
  tree.ContainerStart("OTHER", "");
  tree.ContainerEnd("OTHER", "");
  EXPECT_EQ(tree.FindLeaf("PARAMS:A"), nullptr);
  // The rename keeps what the root held, so A is found under the new name though it came in under
  // the old one.
  EXPECT_NE(tree.FindLeaf("OTHER:A"), nullptr);
}

}  // namespace

// Enough distinct closing tags for the index's tables to grow many times,
// names of one and two pieces among them: each is found where it is, and a
// name that is absent, or present only before the search starts, is not.
TEST(SettingsIndex, FindsEveryNameAmongTensOfThousands) {
  std::string text;
  std::vector<std::pair<std::string, std::size_t>> tags;
  for (int i = 0; i < 40000; ++i) {
    // 7919 shares no factor with the prime 100003, so the 40,000 remainders all differ and each
    // name occurs once; i = 13 gives 102947 - 100003 = 2944. The largest product, 39999 * 7919 =
    // 316,752,081, fits a 32-bit int. A number behind "a</" is not used as a name by itself, so
    // the tag ending inside such a name answers for no other.
    const std::string name = (i % 3 == 0 ? "a</" : "") + std::to_string(i * 7919 % 100003);
    tags.emplace_back(name, text.size());
    text += "</" + name + ">x";
  }
  nimbra::TagIndex index;
  // Budget 0 leaves the far tags to the index instead of a forward search, so its tables are what
  // is tested.
  index.Build(text, 0);
  for (const auto& [name, at] : tags) {
    ASSERT_EQ(index.FindClosingTag(name, 0, text.size()), at) << name;
    ASSERT_EQ(index.FindClosingTag(name, at + 1, text.size()), std::string_view::npos) << name;
  }
  // Remainders of 100003 go up to 100002, so this number cannot occur.
  EXPECT_EQ(index.FindClosingTag("100003", 0, text.size()), std::string_view::npos);
  // Thousands of tags begin with "</a</", but a digit follows in each, not '>': a name has to
  // match whole.
  EXPECT_EQ(index.FindClosingTag("a</", 0, text.size()), std::string_view::npos);
}
