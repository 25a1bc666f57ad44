/*
 * Formats numbers and text for SVG and writes the document to a stream as it is built. SvgWriter
 * keeps a stack of open elements with the svg root at the bottom: Open pushes, Close pops, and
 * Finish, which the destructor also calls, closes what is left. Nothing is buffered for later, so
 * elements land in call order and later ones cover earlier ones. The stream must outlive the
 * writer.
 */
#include "tools/simhost/pictures/svg_document.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace simhost::pictures {
namespace {

// Formats into `out` (room for 48 characters) and returns the end.
char* FormatNumber(char* out, double value, int decimals) {
  // "nan" or "inf" is not a valid SVG number, so such values become 0.
  if (!std::isfinite(value)) {
    *out = '0';
    return out + 1;
  }
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  // Beyond this nothing drawn makes sense; keep the text short regardless.
  constexpr double kLimit = 1e12;
  // With this limit and at most 6 decimals the longest text is a sign, 13 digits, the point and 6
  // decimals: 21 characters, well within the 48.
  if (value > kLimit) value = kLimit;
  if (value < -kLimit) value = -kLimit;
  char* end = std::to_chars(out, out + 48, value, std::chars_format::fixed, decimals).ptr;
  // Only with decimals, or 100 would shrink to 1. The loop stops at the point at the latest: 12.50
  // becomes "12.5", and 3.00 becomes "3." and then "3".
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  // A small negative can round to minus zero: -0.04 with one decimal is "-0.0", trimmed to "-0"
  // and written as "0".
  if (end - out == 2 && out[0] == '-' && out[1] == '0') {
    out[0] = '0';
    end = out + 1;
  }
  return end;
}

}  // namespace

std::string SvgNumber(double value, int decimals) {
  char buffer[48];
  return std::string(buffer, FormatNumber(buffer, value, decimals));
}

// The shortest text that reads back as the same double, for values that must not lose precision.
// Very large or small ones may come out with an exponent.
std::string ExactNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[48];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Keeps trailing zeros, unlike SvgNumber: 2 with one decimal is "2.0" here and "2" there.
std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  decimals = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
  constexpr double kLimit = 1e12;
  value = value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
  char buffer[48];
  return std::string(buffer,
                     std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
}

// Adds up rough widths in units of the font size. "12 kt" gives 0.62 + 0.62 + 0.3 + 0.62 + 0.4 =
// 2.56, so about 35.8 at size 14. A multi-byte character counts once, by its lead byte.
double EstimatedTextWidth(std::string_view text, double fontSize) {
  double width = 0.0;
  for (const char c : text) {
    // Continuation bytes of a UTF-8 sequence add nothing.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    switch (c) {
      case ' ':
      case '.':
      case ',':
      case ':':
      case '\'':
      case 'i':
      case 'j':
      case 'l':
      case 'I':
        width += 0.3;
        break;
      case 'f':
      case 'r':
      case 't':
      case '(':
      case ')':
        width += 0.4;
        break;
      case 'm':
      case 'w':
      case 'M':
      case 'W':
      case '+':  // as wide as a sans-serif font's other operators
      case '=':
      case '<':
      case '>':
        width += 0.85;
        break;
      default:
        width += 0.62;
        break;
    }
  }
  return width * fontSize;
}

// Fills each line greedily. Runs of spaces collapse, and empty text still gives one empty line. At
// font size 10 and width 20, "abcd e" becomes "abc" and "d e": the first word is too wide and is
// cut, and the next one joins its remainder.
std::vector<std::string> WrapText(std::string_view text, double fontSize, double width) {
  std::vector<std::string> lines(1);
  const auto fits = [&](std::string_view line) { return EstimatedTextWidth(line, fontSize) <= width; };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = text.find(' ', at);
    const std::string_view word =
        text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    at = space == std::string_view::npos ? text.size() : space + 1;
    if (word.empty()) continue;
    std::string& line = lines.back();
    if (line.empty() ? fits(word) : fits(line + " " + std::string(word))) {
      line += line.empty() ? "" : " ";
      line += word;
      continue;
    }
    // Adding a line may move the vector's storage, so `line` must not be used from here on; the
    // code below asks for lines.back() afresh.
    if (!line.empty()) lines.emplace_back();
    // A word wider than a line of its own is cut between characters.
    for (std::size_t i = 0; i < word.size();) {
      std::size_t next = i + 1;
      while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
      const std::string_view character = word.substr(i, next - i);
      // An empty line takes its character even when that alone is too wide, so the loop always
      // advances.
      if (!lines.back().empty() && !fits(lines.back() + std::string(character))) lines.emplace_back();
      lines.back() += character;
      i = next;
    }
  }
  return lines;
}

std::string XmlEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        // XML 1.0 forbids most control characters even when escaped, so they are dropped. The cast
        // keeps UTF-8 bytes, which would be negative, and so dropped, where char is signed.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') escaped += c;
        break;
    }
  }
  return escaped;
}

SvgWriter::SvgWriter(std::ostream& out, double width, double height, std::string_view title) : out_(out) {
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  OpenRoot(width, height, title, {});
}

SvgWriter::SvgWriter(std::ostream& out, double width, double height, std::string_view title, SvgAttributes attributes)
    : out_(out) {
  // Inside HTML an svg element is in its namespace without being told.
  out_ << "<svg";
  OpenRoot(width, height, title, attributes);
}

void SvgWriter::OpenRoot(double width, double height, std::string_view title, SvgAttributes attributes) {
  for (const SvgAttribute& a : SvgAttributes{{"width", width, 0},
                                             {"height", height, 0},
                                             {"viewBox", "0 0 " + SvgNumber(width, 0) + " " + SvgNumber(height, 0)},
                                             {"font-family", "sans-serif"}}) {
    out_ << ' ' << a.name << "=\"" << a.value << '"';
  }
  for (const SvgAttribute& a : attributes) out_ << ' ' << a.name << "=\"" << a.value << '"';
  out_ << ">\n";
  // The root goes on the stack like any other element, so Finish closes it last.
  open_.emplace_back("svg");
  out_ << "<title>" << XmlEscape(title) << "</title>\n";
  // Written first so that it lies beneath everything drawn later.
  Empty("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}});
}

SvgWriter::~SvgWriter() { Finish(); }

void SvgWriter::StartTag(std::string_view element, SvgAttributes attributes) {
  out_ << '<' << element;
  for (const SvgAttribute& a : attributes) out_ << ' ' << a.name << "=\"" << a.value << '"';
}

void SvgWriter::Open(std::string_view element, SvgAttributes attributes) {
  StartTag(element, attributes);
  out_ << ">\n";
  open_.emplace_back(element);
}

// Takes no name: it ends the innermost open element, so each Open needs exactly one Close. One too
// many would end the root.
void SvgWriter::Close() {
  if (open_.empty()) return;
  out_ << "</" << open_.back() << ">\n";
  open_.pop_back();
}

void SvgWriter::Empty(std::string_view element, SvgAttributes attributes) {
  StartTag(element, attributes);
  out_ << "/>\n";
}

void SvgWriter::Text(double x, double y, std::string_view text, SvgAttributes attributes) {
  // x and y are written here, so the caller's attributes must not repeat them; XML does not allow
  // an attribute twice.
  StartTag("text", {{"x", x, 1}, {"y", y, 1}});
  for (const SvgAttribute& a : attributes) out_ << ' ' << a.name << "=\"" << a.value << '"';
  out_ << '>' << XmlEscape(text) << "</text>\n";
}

void SvgWriter::Polyline(std::span<const SvgPoint> points, SvgAttributes attributes) {
  if (points.size() < 2) return;
  StartTag("polyline", attributes);
  // SVG fills a polyline black by default. As fill is set here, callers must not pass their own.
  out_ << " fill=\"none\" points=\"";
  // Room for a space, two numbers of up to 48 characters and a comma: 98 at most.
  char buffer[100];
  for (std::size_t i = 0; i < points.size(); ++i) {
    char* p = buffer;
    if (i > 0) *p++ = ' ';
    p = FormatNumber(p, points[i].x, 1);
    *p++ = ',';
    p = FormatNumber(p, points[i].y, 1);
    out_.write(buffer, p - buffer);
  }
  out_ << "\"/>\n";
}

void SvgWriter::Finish() {
  // Lets a caller end the document early; the destructor's call then does nothing.
  if (finished_) return;
  while (!open_.empty()) Close();
  finished_ = true;
}

}  // namespace simhost::pictures
