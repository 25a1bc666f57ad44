// The settings reader against a plain reading of its rules: a recursive
// reader that searches every level's text again for each tag, too slow for
// large documents but plainly right. Both read random documents, documents
// of the settings fuzz corpus and mutations of them; every notification and
// every lookup must agree. NIMBRA_DIFFERENTIAL_DOCUMENTS sets how many.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "nimbra/element_tree.h"
#include "nimbra/markup_parser.h"
#include "nimbra/settings_document.h"
#include "nimbra/tag_scanner.h"

namespace {

// kind, name, value (leaves only), attributes
using Note = std::array<std::string, 4>;
using Notes = std::vector<Note>;

// --- the plain reading ---------------------------------------------------

struct Element {
  std::string name, attributes, content;
  std::size_t next = 0;
};

// Cuts the first element at or after from. It returns false when a '<', its '>' or the closing tag
// is missing from the span, and the caller then gives up the rest of that level. By then e may
// hold a new name beside old content, so its fields count only after true. From 0, "<A
// id=1>5</A><B/>" gives name A, attributes "id=1", content "5" and next 13, the '<' of B.
bool NextElement(const std::string& span, std::size_t from, Element& e) {
  const std::size_t open = span.find('<', from);
  if (open == std::string::npos) return false;
  const std::size_t close = span.find('>', open);
  if (close == std::string::npos) return false;
  // The search for '>' began at the '<', so close - 1 is at least open and in range. For "<>" it
  // is the '<' itself, while "</>" reads as a self-closing element without a name.
  const bool selfClosing = span[close - 1] == '/';
  std::string stretch = span.substr(open + 1, (selfClosing ? close - 1 : close) - open - 1);
  const std::size_t space = stretch.find(' ');
  e.name = stretch.substr(0, space);
  e.attributes = space == std::string::npos ? "" : stretch.substr(space + 1);
  if (selfClosing) {
    e.content.clear();
    e.next = close + 1;
    return true;
  }
  const std::string closingTag = "</" + e.name + ">";
  // Starting at the '>' of the start tag passes over a closing tag written among the attributes.
  // The first match wins, with no count of nesting: in "<A><A>1</A>2</A>" the outer A ends at the
  // first "</A>" and its content is "<A>1".
  const std::size_t closing = span.find(closingTag, close);
  if (closing == std::string::npos) return false;
  e.content = span.substr(close + 1, closing - close - 1);
  const std::size_t closingEnd = closing + closingTag.size() - 1;
  const std::size_t following = span.find('<', closingEnd);
  // With no '<' left, next stays on the closing '>', from where another call finds nothing. The
  // test compares this offset with the scanner's, so it matters beyond ending the loop.
  e.next = following == std::string::npos ? closingEnd : following;
  return true;
}

// Turns one level into notes in document order, calling itself for the content of containers;
// level 1 is the whole document. The bound is tested on entry, after the caller has written the
// start note, so a container at level kMaxLevels still gives its start and end, with nothing
// between them.
void ReadLevel(const std::string& span, int level, Notes& notes) {
  if (level > nimbra::MarkupParser::kMaxLevels) return;
  Element e;
  for (std::size_t at = 0; NextElement(span, at, e); at = e.next) {
    const Element element = e;
    // A '<' anywhere in the content makes a container, even where no element follows: the value
    // "1<2" gives a start and an end but no leaf.
    if (element.content.find('<') != std::string::npos) {
      if (!element.name.empty()) notes.push_back({"start", element.name, "", element.attributes});
      // Without a name there are no start and end notes, so the elements inside fall to the
      // container around it. They still use up a level.
      ReadLevel(element.content, level + 1, notes);
      if (!element.name.empty()) notes.push_back({"end", element.name, "", element.attributes});
    } else if (!element.name.empty()) {
      notes.push_back({"leaf", element.name, element.content, element.attributes});
    }
  }
}

struct Node {
  std::string name;
  std::map<std::string, std::pair<std::string, std::string>> leaves;  // name -> value, attributes
  // Held by pointer because a growing vector moves its items, while cursor and parent point at the
  // nodes themselves.
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;
};

// The tree the notes build, and a lookup in it.
struct Tree {
  // Replays the notes with cursor on the innermost open container, or null outside them all.
  // ReadLevel writes starts and ends in pairs, so each end takes the cursor back to where its
  // start found it.
  explicit Tree(const Notes& notes) {
    Node* cursor = nullptr;
    for (const auto& [kind, name, value, attributes] : notes) {
      if (kind == "start") {
        if (cursor == nullptr) {
          root.name = name;
          cursor = &root;
        } else {
          cursor->children.push_back(std::make_unique<Node>());
          cursor->children.back()->name = name;
          cursor->children.back()->parent = cursor;
          cursor = cursor->children.back().get();
        }
      } else if (kind == "leaf") {
        if (cursor != nullptr) cursor->leaves[name] = {value, attributes};
      } else if (cursor != nullptr) {
        // The root has no parent, so its end sets cursor to null. The next start is then top-level
        // and renames the root, which keeps its leaves and children.
        cursor = cursor->parent;
      }
    }
  }

  // The first piece of the path must be the root's name, the last names a leaf and those between
  // name children. A missing leaf gives nullopt, which differs from a leaf with empty text.
  std::optional<std::pair<std::string, std::string>> Find(const std::string& path) const {
    std::vector<std::string> names;
    std::string name;
    std::istringstream in(path);
    while (std::getline(in, name, ':')) names.push_back(name);
    // After a trailing ':' getline gives no last, empty piece, so "PARAMS:" would count as one
    // name. The added piece makes it a lookup of a leaf with an empty name.
    if (!path.empty() && path.back() == ':') names.push_back("");
    if (names.size() < 2) return std::nullopt;
    const Node* node = names[0] == root.name ? &root : nullptr;
    for (std::size_t i = 1; node != nullptr && i + 1 < names.size(); ++i) {
      const Node* found = nullptr;
      for (const auto& child : node->children) {
        if (child->name == names[i]) {
          found = child.get();
          // The first child of that name decides: if the rest of the path is missing there, a
          // later sibling of the same name is not tried.
          break;
        }
      }
      node = found;
    }
    if (node == nullptr) return std::nullopt;
    const auto leaf = node->leaves.find(names.back());
    if (leaf == node->leaves.end()) return std::nullopt;
    return leaf->second;
  }

  Node root;
};

// --- the reader under test -----------------------------------------------

class Recorder final : public nimbra::MarkupHandler {
 public:
  // The views do not own their text, so each note takes copies. The empty third field matches what
  // ReadLevel writes, which lets the two lists be compared whole.
  void ContainerStart(std::string_view name, std::string_view attributes) override {
    notes.push_back({"start", std::string(name), "", std::string(attributes)});
  }
  void Leaf(std::string_view name, std::string_view value, std::string_view attributes) override {
    notes.push_back({"leaf", std::string(name), std::string(value), std::string(attributes)});
  }
  void ContainerEnd(std::string_view name, std::string_view attributes) override {
    notes.push_back({"end", std::string(name), "", std::string(attributes)});
  }
  Notes notes;
};

// --- documents -----------------------------------------------------------

const char* const kNames[] = {"PARAMS", "WEATHER", "VISIBILITY", "TIME_HOUR", "A",   "AA",     "B",
                              "BA",     "A\tB",    "A/B",        "A<B",       "",    "/A",     "A/",
                              "<A",     "A B",     "x=1",        "A</B",      "</B", "x</A</B"};

const char* const kKeyPaths[] = {"PARAMS:TIME_HOUR",
                                 "PARAMS:METEO_TIMER_SEC",
                                 "PARAMS:WEATHER:VISIBILITY",
                                 "PARAMS:WEATHER:ALTIMETER",
                                 "PARAMS:WEATHER:SURFACE_TEMP",
                                 "PARAMS:WEATHER:DEW_POINT_TEMP",
                                 "PARAMS:WEATHER:LAYER_ACTIVE",
                                 "PARAMS:WEATHER:LAYER_TYPE",
                                 "PARAMS:WEATHER:LAYER_ALT",
                                 "PARAMS:WEATHER:LAYER_HEIGHT",
                                 "PARAMS:WEATHER:WIND_FLUCTUATES"};

// Make and Paths draw from one generator, so each result depends on the calls before it. To get
// document N again, run from document 0 with the same seed and the same corpus; one more draw
// anywhere changes what follows.
class Documents {
 public:
  explicit Documents(std::uint32_t seed) : random_(seed) {
    const std::filesystem::path fuzz = std::filesystem::path(GLIDING_SOURCE_DIR) / "tests" / "fuzz";
    for (const char* kept : {"corpus", "seeds", "regressions"}) {
      const std::filesystem::path folder = fuzz / kept / "settings_document";
      if (!std::filesystem::is_directory(folder)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        corpus_.push_back(text.str());
      }
    }
  }

  std::size_t CorpusSize() const { return corpus_.size(); }

  // The corpus as it is first, then a mix of soups of tag characters,
  // random trees and mutated corpus files.
  std::string Make(std::size_t round) {
    // The first round numbers are file numbers, in the order the directories gave them. With fewer
    // rounds than files, the remaining files are not read.
    if (round < corpus_.size()) return corpus_[round];
    switch (Below(10)) {
      case 0:
      case 1:
      case 2:
        return Mutated(Soup(), Below(3));
      case 3:
      case 4:
      case 5:
        return Mutated(Elements(Below(5)), Below(4));
      default:
        return Mutated(corpus_.empty() ? Soup() : corpus_[Below(corpus_.size())], 1 + Below(4));
    }
  }

  // The weather plug-in's keys, paths through the tree and random ones.
  std::vector<std::string> Paths(const Tree& tree) {
    std::vector<std::string> paths(std::begin(kKeyPaths), std::end(kKeyPaths));
    for (int i = 0; i < 4; ++i) {
      std::string path = tree.root.name;
      const Node* node = &tree.root;
      // Goes down a level with a chance of two in three while there are children. The child is
      // picked by number but the path holds its name, so among siblings of one name the lookup may
      // reach another than the one picked; both sides must then reach the same one.
      while (!node->children.empty() && Below(3) != 0) {
        node = node->children[Below(node->children.size())].get();
        path += ":" + node->name;
      }
      if (!node->leaves.empty() && Below(4) != 0) {
        auto leaf = node->leaves.begin();
        std::advance(leaf, static_cast<long>(Below(node->leaves.size())));
        path += ":" + leaf->first;
      } else {
        path += ":" + std::string(Name());
      }
      paths.push_back(path);
    }
    std::string random = Name();
    for (std::size_t n = Below(4); n-- > 0;) random += ":" + std::string(Name());
    paths.push_back(random);
    return paths;
  }

 private:
  // Uniform from 0 to n - 1, so n must be at least 1: with 0 the upper bound wraps to the largest
  // size_t. Callers that index a list test it for empty first, and positions in a text use size()
  // + 1.
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  const char* Name() { return kNames[Below(std::size(kNames))]; }

  std::string Soup() {
    static const char* const kTokens[] = {"<",   ">",   "/",      " ",       "</",   "/>", "A",
                                          "B",   "AA",  "PARAMS", "WEATHER", "\t",   "\n", "1",
                                          "2.5", "<A>", "</A>",   "<B>",     "</B>", "<>", "</>"};
    std::string text;
    for (std::size_t n = Below(40); n-- > 0;) text += kTokens[Below(std::size(kTokens))];
    return text;
  }

  // Nested elements of names that are prefixes and suffixes of each other,
  // some self-closing, some with attributes, some with text around.
  std::string Elements(std::size_t depth) {
    std::string text;
    for (std::size_t n = Below(4); n-- > 0;) {
      // The name goes into both tags as it is, but need not be read back so: "A B" gives "<A
      // B>5</A B>", which reads as name A with attribute B, and "</A B>" does not close an A.
      const std::string name = Name();
      const std::string attributes = Below(4) == 0 ? " id=1" : "";
      if (Below(6) == 0) {
        text += "<" + name + attributes + "/>";
        continue;
      }
      const std::string content = depth > 0 && Below(2) == 0 ? Elements(depth - 1) : std::to_string(Below(100));
      text += "<" + name + attributes + ">" + content + "</" + name + ">";
      if (Below(4) == 0) text += Below(2) == 0 ? "\n  " : " x ";
      if (Below(8) == 0) text += std::string(40, '>');  // past the '>' the reader looks at before indexing
    }
    return text;
  }

  std::string Mutated(std::string text, std::size_t mutations) {
    static const char* const kInserts[] = {"<",      ">",       "/",   " ",
                                           "</",     "/>",      "<A>", "</A>",
                                           "PARAMS", "WEATHER", "A",   ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>"};
    for (std::size_t m = 0; m < mutations; ++m) {
      // This may be the position just past the end. insert and erase accept it; the bit flip has
      // no character there and tests for it.
      const std::size_t at = Below(text.size() + 1);
      switch (Below(5)) {
        case 0:
          // Flipping bit 1 turns '<' (0x3C) into '>' (0x3E), and flipping bit 7 makes a byte
          // outside ASCII.
          if (at < text.size()) text[at] = static_cast<char>(text[at] ^ (1 << Below(8)));
          break;
        case 1:
          text.insert(at, kInserts[Below(std::size(kInserts))]);
          break;
        case 2:
          text.insert(at, Name());
          break;
        case 3:
          text.erase(at, Below(8));
          break;
        default: {  // a splice of another piece of this text or another document
          const std::string& other = corpus_.empty() || Below(2) == 0 ? text : corpus_[Below(corpus_.size())];
          const std::size_t from = Below(other.size() + 1);
          // Copied before the insert, because other may be text itself, which the insert changes.
          const std::string piece = other.substr(from, Below(64));
          text.insert(at, piece);
          break;
        }
      }
    }
    return text;
  }

  std::mt19937 random_;
  std::vector<std::string> corpus_;
};

std::string Shown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      char hex[8];
      // Through unsigned char, since a negative char would widen to a negative int and print as
      // eight digits, more than the buffer holds.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      shown += hex;
    } else {
      shown += c;
    }
  }
  return "\"" + shown + "\"";
}

// Unset gives 100,000. A text that does not start with a number gives 0, and then no document is
// read.
std::size_t Rounds() {
  const char* given = std::getenv("NIMBRA_DIFFERENTIAL_DOCUMENTS");
  return given != nullptr ? std::strtoull(given, nullptr, 10) : 100'000;
}

TEST(SettingsReader, AgreesWithAPlainReadingOnRandomAndMutatedDocuments) {
  constexpr std::uint32_t kSeed = 20261222;
  const std::size_t rounds = Rounds();
  Documents documents(kSeed);
  ASSERT_GT(documents.CorpusSize(), 0u);
  std::cout << "seed " << kSeed << ", " << rounds << " documents\n";
  for (std::size_t round = 0; round < rounds; ++round) {
    const std::string text = documents.Make(round);
    Notes expected;
    ReadLevel(text, 1, expected);
    // In one pass, and level by level: searching forwards, and with every
    // far closing tag found by the index.
    using Reading = nimbra::MarkupParser::Reading;
    for (const auto& [reading, budget] : {std::pair{Reading::kOnePass, nimbra::TagIndex::kForwardBudget},
                                          std::pair{Reading::kByLevel, nimbra::TagIndex::kForwardBudget},
                                          std::pair{Reading::kByLevel, std::size_t{0}}}) {
      Recorder recorder;
      nimbra::MarkupParser parser(recorder, reading, budget);
      parser.Parse(text.data(), text.size());
      ASSERT_EQ(recorder.notes, expected) << "seed " << kSeed << ", document " << round << ", reading "
                                          << static_cast<int>(reading) << ", budget " << budget << ": " << Shown(text);
    }

    // A scanner on its own cuts the first level as the plain reading does,
    // with every far closing tag found by the index, and by a forward search
    // that is never cut short.
    for (const std::size_t budget : {std::size_t{0}, text.size() + 8}) {
      nimbra::TagIndex index;
      index.Build(text, budget);
      const nimbra::TagScanner scanner(text, index);
      nimbra::ScannedElement scanned;
      Element plain;
      std::size_t at = 0;
      // The plain reading leads, and the scanner must succeed and fail at the same offsets. When
      // both fail the fields are not compared, because NextElement may leave its element half
      // filled.
      for (bool more = true; more;) {
        more = NextElement(text, at, plain);
        ASSERT_EQ(scanner.Next(at, scanned), more)
            << "seed " << kSeed << ", document " << round << ", budget " << budget << ": " << Shown(text);
        if (!more) break;
        ASSERT_EQ(std::tie(scanned.name, scanned.attributes, scanned.content, scanned.next),
                  std::tie(plain.name, plain.attributes, plain.content, plain.next))
            << "seed " << kSeed << ", document " << round << ", budget " << budget << ": " << Shown(text);
        at = plain.next;
      }
    }

    // Built from the plain notes, not from what the parser told, so the expected lookups owe
    // nothing to the reader under test.
    const Tree tree(expected);
    nimbra::SettingsDocument document;
    document.LoadText(text);
    for (const std::string& path : documents.Paths(tree)) {
      const nimbra::LeafText* leaf = document.Tree().FindLeaf(path);
      // An optional keeps a missing leaf from comparing equal to a leaf whose texts are empty.
      std::optional<std::pair<std::string, std::string>> found;
      if (leaf != nullptr) found.emplace(leaf->value, leaf->attributes);
      ASSERT_EQ(found, tree.Find(path)) << "seed " << kSeed << ", document " << round << ", path " << Shown(path)
                                        << ": " << Shown(text);
    }
  }
}

}  // namespace
