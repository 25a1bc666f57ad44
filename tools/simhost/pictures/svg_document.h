// A small SVG writer shared by the map and the chart. Elements are written as
// they come and closed in order, so the document is well-formed whatever the
// caller draws; attribute values and text are escaped; numbers are finite and
// have a bounded number of decimals whatever the locale.
#pragma once

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simhost::pictures {

struct SvgPoint {
  double x = 0.0;
  double y = 0.0;
};

// At most `decimals` places with trailing zeros dropped ("12.5", "3", "-0.25");
// "0" for a value that is not finite, so nothing unreadable reaches the file.
std::string SvgNumber(double value, int decimals = 2);

// Exactly `decimals` places as the summary prints them ("-0.5", "3.0"),
// whatever the locale; "0" for a value that is not finite.
std::string FixedText(double value, int decimals);

// The shortest text that reads back as exactly `value`, for the figures a
// reader computes with; "0" for a value that is not finite.
std::string ExactNumber(double value);

// Escapes &, <, >, " and ' and drops control characters XML cannot hold.
std::string XmlEscape(std::string_view text);

// About how wide `text` is drawn in a sans-serif font of `fontSize` pixels,
// for laying out labels and legends.
double EstimatedTextWidth(std::string_view text, double fontSize);

// The text broken into lines no wider than `width` by that estimate: at
// spaces, and within a word too long for a line of its own. Always one line
// at least.
std::vector<std::string> WrapText(std::string_view text, double fontSize, double width);

struct SvgAttribute {
  SvgAttribute(std::string_view attributeName, std::string_view text) : name(attributeName), value(XmlEscape(text)) {}
  SvgAttribute(std::string_view attributeName, double number, int decimals = 2)
      : name(attributeName), value(SvgNumber(number, decimals)) {}

  std::string_view name;  // always a literal of the caller's
  std::string value;      // escaped
};

using SvgAttributes = std::initializer_list<SvgAttribute>;

class SvgWriter {
 public:
  // Writes the prologue and opens the root element with a white background.
  SvgWriter(std::ostream& out, double width, double height, std::string_view title);
  // The same root for an HTML page to hold inline: no prologue, and
  // `attributes` on the root after its size.
  SvgWriter(std::ostream& out, double width, double height, std::string_view title, SvgAttributes attributes);
  ~SvgWriter();
  SvgWriter(const SvgWriter&) = delete;
  SvgWriter& operator=(const SvgWriter&) = delete;

  void Open(std::string_view element, SvgAttributes attributes = {});
  void Close();
  void Empty(std::string_view element, SvgAttributes attributes);
  void Text(double x, double y, std::string_view text, SvgAttributes attributes = {});
  // Pixel coordinates with one decimal, never filled; nothing is written for
  // fewer than two points.
  void Polyline(std::span<const SvgPoint> points, SvgAttributes attributes);
  // Closes every open element; the destructor does it if the caller did not.
  void Finish();

 private:
  void StartTag(std::string_view element, SvgAttributes attributes);
  void OpenRoot(double width, double height, std::string_view title, SvgAttributes attributes);

  std::ostream& out_;
  std::vector<std::string> open_;
  bool finished_ = false;
};

}  // namespace simhost::pictures
