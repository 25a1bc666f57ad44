/*
 * Reads an SVG picture with a small, strict XML reader and judges whether it can be drawn. The
 * reader moves one position through the text, puts the elements in a flat list where each names
 * its parent by index, and stops at the first error. Lookups by name, class or parent then scan
 * that list. The final verdict takes the cheap checks on the text first and runs rsvg-convert
 * last, if a path to it was built in.
 */
#include "tests/simhost/svg_check.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace simhost_test {
namespace {

// The cast matters: isalpha is undefined for a negative char, which a byte of UTF-8 text can be.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
bool NameChar(char c) { return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

// Recursive descent over a text it only refers to, so the text must outlive the reader. A reader
// serves for one Read(), as the position and the document are not reset.
class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  XmlDocument Read() {
    if (s_.compare(0, 5, "<?xml") == 0) {
      const std::size_t end = s_.find("?>");
      if (end == std::string::npos) return Fail("an unclosed XML declaration");
      i_ = end + 2;
    }
    SkipMisc();
    if (i_ >= s_.size() || s_[i_] != '<') return Fail("no root element");
    // The error is already in doc_. A DOCTYPE ends here too, since Name() finds '!' where a name
    // must start.
    if (!Element(-1)) return doc_;
    SkipMisc();
    if (i_ != s_.size()) return Fail("content after the root element");
    return doc_;
  }

 private:
  XmlDocument Fail(const std::string& what) {
    // Only the first error is kept, so the innermost cause survives while the nested calls return.
    // For character data the byte is where the run or value begins, not the offending character.
    if (doc_.error.empty()) doc_.error = what + " at byte " + std::to_string(i_);
    return doc_;
  }
  bool Failed(const std::string& what) {
    Fail(what);
    return false;
  }
  void SkipSpace() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  void SkipMisc() {
    for (;;) {
      SkipSpace();
      if (s_.compare(i_, 4, "<!--") != 0) return;
      // The search starts behind the opening so that its own dashes cannot close the comment.
      const std::size_t end = s_.find("-->", i_ + 4);
      // An unclosed comment moves to the end of the text; inside an element, the caller then
      // reports that element as never closed.
      i_ = end == std::string::npos ? s_.size() : end + 3;
    }
  }
  bool Name(std::string& out) {
    if (i_ >= s_.size() || !NameStart(s_[i_])) return Failed("a name expected");
    const std::size_t from = i_;
    while (i_ < s_.size() && NameChar(s_[i_])) ++i_;
    out = s_.substr(from, i_ - from);
    return true;
  }
  // Character data with its references resolved; a raw '<' or a bare '&' is
  // an error.
  bool Decode(std::string_view raw, std::string& out) {
    for (std::size_t k = 0; k < raw.size(); ++k) {
      const char c = raw[k];
      if (c == '<') return Failed("a raw '<' in character data");
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        return Failed("a control character");
      }
      if (c != '&') {
        out += c;
        continue;
      }
      // In "a & b" there is no semicolon and the '&' is bare; in "a & b;" the reference is " b",
      // refused as unknown.
      const std::size_t semicolon = raw.find(';', k);
      if (semicolon == std::string_view::npos) return Failed("a bare '&'");
      const std::string_view ref = raw.substr(k + 1, semicolon - k - 1);
      if (ref == "amp")
        out += '&';
      else if (ref == "lt")
        out += '<';
      else if (ref == "gt")
        out += '>';
      else if (ref == "quot")
        out += '"';
      else if (ref == "apos")
        out += '\'';
      else if (ref.size() > 1 && ref[0] == '#')
        out += '?';  // a character reference; its value does not matter here
      else
        return Failed("an unknown entity &" + std::string(ref) + ";");
      // The loop's own increment then steps past the semicolon.
      k = semicolon;
    }
    return true;
  }
  // Expects the position at a '<' and leaves it just behind the element's end. The root has parent
  // -1.
  bool Element(int parent) {
    ++i_;  // '<'
    XmlElement e;
    e.parent = parent;
    if (!Name(e.name)) return false;
    for (;;) {
      // Tells whether any space was skipped: in x="1"y="2" none is, and the second attribute is
      // refused.
      const std::size_t before = i_;
      SkipSpace();
      if (i_ >= s_.size()) return Failed("an unclosed start tag");
      if (s_[i_] == '/' || s_[i_] == '>') break;
      if (i_ == before) return Failed("no space before an attribute");
      std::string name, value;
      if (!Name(name)) return false;
      SkipSpace();
      if (i_ >= s_.size() || s_[i_] != '=') return Failed("'=' expected after " + name);
      ++i_;
      SkipSpace();
      if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return Failed("an unquoted value of " + name);
      const char quote = s_[i_++];
      const std::size_t end = s_.find(quote, i_);
      if (end == std::string::npos) return Failed("an unclosed value of " + name);
      if (!Decode(std::string_view(s_).substr(i_, end - i_), value)) return false;
      i_ = end + 1;
      for (const auto& a : e.attributes) {
        if (a.first == name) return Failed("attribute " + name + " twice");
      }
      e.attributes.emplace_back(std::move(name), std::move(value));
    }
    // The index is taken before any child is read, so a parent precedes its children and the root
    // is element 0.
    const int self = static_cast<int>(doc_.elements.size());
    doc_.elements.push_back(e);
    if (s_[i_] == '/') {
      if (s_.compare(i_, 2, "/>") != 0) return Failed("'/>' expected");
      i_ += 2;
      return true;
    }
    ++i_;  // '>'
    for (;;) {
      if (i_ >= s_.size()) return Failed("<" + e.name + "> never closed");
      // End tags and comments also begin with '<', so both must be tested before the branch that
      // reads a child.
      if (s_.compare(i_, 2, "</") == 0) {
        i_ += 2;
        std::string name;
        if (!Name(name)) return false;
        if (name != e.name) return Failed("</" + name + "> closes <" + e.name + ">");
        SkipSpace();
        if (i_ >= s_.size() || s_[i_] != '>') return Failed("'>' expected");
        ++i_;
        return true;
      }
      if (s_.compare(i_, 4, "<!--") == 0) {
        SkipMisc();
      } else if (s_[i_] == '<') {
        if (!Element(self)) return false;
      } else {
        const std::size_t end = std::min(s_.find('<', i_), s_.size());
        std::string text;
        if (!Decode(std::string_view(s_).substr(i_, end - i_), text)) return false;
        // Reached by index because children push to the same vector and may move its storage. Text
        // around a child is joined: <t>a<b/>c</t> gives "ac".
        doc_.elements[static_cast<std::size_t>(self)].text += text;
        i_ = end;
      }
    }
  }

  const std::string& s_;
  std::size_t i_ = 0;
  XmlDocument doc_;
};

// "nan", "inf" or "infinity" as a word of its own, in any case.
bool HasUnreadableNumber(const std::string& text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view word : {"nan", "inf"}) {
    for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(lower[at - 1]));
      // Taking "infinity" whole keeps its tail from counting as a letter after "inf"; in "info"
      // the 'o' does count, and the word passes.
      const std::size_t end = lower.compare(at, 8, "infinity") == 0 ? at + 8 : at + 3;
      const bool after = end < lower.size() && std::isalpha(static_cast<unsigned char>(lower[end]));
      if (!before && !after) return true;
    }
  }
  return false;
}

}  // namespace

// Null means absent, which differs from an empty value. The pointer is into this element and lives
// no longer than it.
const std::string* XmlElement::Attribute(std::string_view attribute) const {
  for (const auto& a : attributes) {
    if (a.first == attribute) return &a.second;
  }
  return nullptr;
}

double XmlElement::Number(std::string_view attribute) const {
  const std::string* value = Attribute(attribute);
  // NaN equals nothing, so a missing or unreadable value cannot pass a test for equality.
  if (value == nullptr) return std::nan("");
  std::istringstream in(*value);
  // The classic locale keeps the decimal point a dot whatever the global locale is.
  in.imbue(std::locale::classic());
  double v = 0.0;
  return in >> v ? v : std::nan("");
}

bool XmlElement::HasClass(std::string_view cls) const {
  const std::string* value = Attribute("class");
  if (value == nullptr) return false;
  std::istringstream in(*value);
  std::string word;
  // Compares whole words: "track thin" has the class "thin" but not "thi".
  while (in >> word) {
    if (word == cls) return true;
  }
  return false;
}

// An empty name or class matches every element. The pointers are into this document, so it must
// outlive them.
std::vector<const XmlElement*> XmlDocument::All(std::string_view name, std::string_view cls) const {
  std::vector<const XmlElement*> found;
  for (const XmlElement& e : elements) {
    if ((name.empty() || e.name == name) && (cls.empty() || e.HasClass(cls))) found.push_back(&e);
  }
  return found;
}

std::vector<const XmlElement*> XmlDocument::Children(const XmlElement& parent) const {
  std::vector<const XmlElement*> found;
  // The parent must be an element of this very document, not a copy, since its index comes from
  // its address.
  const int index = static_cast<int>(&parent - elements.data());
  for (const XmlElement& e : elements) {
    if (e.parent == index) found.push_back(&e);
  }
  return found;
}

XmlDocument ReadXml(const std::string& text) { return Reader(text).Read(); }

std::vector<simhost::pictures::SvgPoint> PolylinePoints(const XmlElement& polyline) {
  std::vector<simhost::pictures::SvgPoint> points;
  const std::string* value = polyline.Attribute("points");
  if (value == nullptr) return points;
  std::string spaced = *value;
  // "0,0 10,5" becomes "0 0 10 5" and gives two points; a last x without a y is dropped.
  for (char& c : spaced) {
    if (c == ',') c = ' ';
  }
  std::istringstream in(spaced);
  in.imbue(std::locale::classic());
  simhost::pictures::SvgPoint p;
  while (in >> p.x >> p.y) points.push_back(p);
  return points;
}

::testing::AssertionResult IsDrawableSvg(const std::string& svg, const std::string& name) {
  const XmlDocument doc = ReadXml(svg);
  if (!doc.error.empty()) return ::testing::AssertionFailure() << name << ": not well-formed: " << doc.error;
  if (doc.elements.empty() || doc.elements[0].name != "svg") {
    return ::testing::AssertionFailure() << name << ": the root is not <svg>";
  }
  // The whole text is searched, so a label with the word "inf" fails as well as a coordinate.
  if (HasUnreadableNumber(svg)) return ::testing::AssertionFailure() << name << ": holds nan or inf";

  const std::string rsvg = SIMHOST_RSVG_CONVERT;
  if (rsvg.empty()) return ::testing::AssertionSuccess();
  // The process's own names: other test runs may draw the same picture.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("svg-check-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path in = folder / (name + ".svg"), out = folder / (name + ".png"),
                              err = folder / (name + ".err");
  std::ofstream(in, std::ios::binary) << svg;
  // A picture left by an earlier call with the same name would hide a converter that wrote
  // nothing.
  std::filesystem::remove(out);
  const std::string command = "'" + rsvg + "' -o '" + out.string() + "' '" + in.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream errors(err);
  const std::string complaint((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  if (status != 0 || !std::filesystem::exists(out) || std::filesystem::file_size(out) == 0) {
    // The status is as std::system returns it, so on Linux an exit status of 1 shows as 256.
    return ::testing::AssertionFailure() << name << ": rsvg-convert failed (" << status << "): " << complaint;
  }
  // A converter that exits with 0 may still have warned, and that counts as a failure too.
  if (!complaint.empty()) return ::testing::AssertionFailure() << name << ": rsvg-convert complained: " << complaint;
  return ::testing::AssertionSuccess();
}

}  // namespace simhost_test
