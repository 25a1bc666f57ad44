// Reading back what the pictures wrote: a small, strict XML reader, and
// whether rsvg-convert (when the build found it) draws the file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/simhost/pictures/svg_document.h"

namespace simhost_test {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // values decoded
  std::string text;                                             // the character data directly inside, decoded
  int parent = -1;

  const std::string* Attribute(std::string_view attribute) const;
  // NaN when absent or not a number.
  double Number(std::string_view attribute) const;
  bool HasClass(std::string_view cls) const;
};

struct XmlDocument {
  std::vector<XmlElement> elements;  // in document order, the root first
  std::string error;                 // empty for a well-formed document

  // Elements named `name` (any when empty) with the class `cls` (any when empty).
  std::vector<const XmlElement*> All(std::string_view name, std::string_view cls = {}) const;
  // The elements whose parent is `parent`.
  std::vector<const XmlElement*> Children(const XmlElement& parent) const;
};

XmlDocument ReadXml(const std::string& text);

// The "x,y x,y ..." of a polyline.
std::vector<simhost::pictures::SvgPoint> PolylinePoints(const XmlElement& polyline);

// Well-formed, an <svg> root, no "nan" or "inf" anywhere, and drawn by
// rsvg-convert without complaint when the build found it. `name` names the
// scratch files.
::testing::AssertionResult IsDrawableSvg(const std::string& svg, const std::string& name);

}  // namespace simhost_test
