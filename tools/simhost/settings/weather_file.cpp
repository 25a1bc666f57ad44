#include "tools/simhost/settings/weather_file.h"

#include <optional>
#include <vector>

namespace simhost::settings {
namespace {

// Offsets into the text of one element, cut as nimbra's reader cuts it: the
// name ends at the first space, the element at the first closing tag of its
// name; an element holding a '<' is a container.
struct Element {
  std::string_view name;
  std::size_t start = 0;  // its '<'
  std::size_t contentStart = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;  // just after it
  bool selfClosing = false;
  bool container = false;
};

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

std::optional<Element> NextElement(std::string_view text, std::size_t from, Span span) {
  const std::size_t open = text.find('<', from);
  if (open == std::string_view::npos || open >= span.end) return std::nullopt;
  const std::size_t close = text.find('>', open);
  if (close == std::string_view::npos || close >= span.end) return std::nullopt;
  Element e;
  e.start = open;
  e.selfClosing = close > open + 1 && text[close - 1] == '/';
  const std::size_t nameEnd = e.selfClosing ? close - 1 : close;
  const std::size_t space = text.find(' ', open + 1);
  e.name = text.substr(open + 1, (space < nameEnd ? space : nameEnd) - open - 1);
  e.contentStart = close + 1;
  if (e.selfClosing) {
    e.contentEnd = e.end = close + 1;
    return e;
  }
  const std::string closing = "</" + std::string(e.name) + ">";
  const std::size_t at = text.find(closing, close + 1);
  if (at == std::string_view::npos || at + closing.size() > span.end) return std::nullopt;
  e.contentEnd = at;
  e.end = at + closing.size();
  e.container = text.substr(e.contentStart, e.contentEnd - e.contentStart).find('<') != std::string_view::npos;
  return e;
}

// The elements of one level, as nimbra's reader walks them.
std::vector<Element> Level(std::string_view text, Span span) {
  std::vector<Element> elements;
  std::size_t at = span.start;
  while (const std::optional<Element> e = NextElement(text, at, span)) {
    elements.push_back(*e);
    at = e->end;
  }
  return elements;
}

// Puts `element` last in the span: on a line of its own, indented one step
// deeper than the container's closing tag, when that tag starts its line.
std::string InsertAtEnd(std::string_view text, Span span, bool topLevel, const std::string& element) {
  std::string result(text);
  if (topLevel) {
    if (!result.empty() && result.back() != '\n') result += '\n';
    return result + element + '\n';
  }
  const std::size_t lineStart = text.rfind('\n', span.end - 1);
  if (lineStart != std::string_view::npos && lineStart >= span.start &&
      text.substr(lineStart + 1, span.end - lineStart - 1).find_first_not_of(" \t") == std::string_view::npos) {
    const std::string_view indent = text.substr(lineStart + 1, span.end - lineStart - 1);
    result.insert(lineStart + 1, std::string(indent) + "  " + element + "\n");
  } else {
    result.insert(span.end, element);
  }
  return result;
}

}  // namespace

std::string WithWeatherSetting(std::string_view text, std::string_view path, std::string_view value) {
  std::vector<std::string_view> names;
  for (std::size_t at = 0;;) {
    const std::size_t colon = path.find(':', at);
    names.push_back(path.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  Span span{0, text.size()};
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<Element> container;
    for (const Element& e : Level(text, span)) {
      if (e.container && e.name == names[i]) {
        container = e;
        break;
      }
    }
    if (!container) {
      // The rest of the path, made whole and put at the end of what is there.
      std::string element =
          "<" + std::string(names.back()) + ">" + std::string(value) + "</" + std::string(names.back()) + ">";
      for (std::size_t j = names.size() - 1; j-- > i;) {
        element = "<" + std::string(names[j]) + ">" + element + "</" + std::string(names[j]) + ">";
      }
      return InsertAtEnd(text, span, i == 0, element);
    }
    span = {container->contentStart, container->contentEnd};
  }
  // A later leaf of the same name is the one read.
  std::optional<Element> leaf;
  for (const Element& e : Level(text, span)) {
    if (!e.container && e.name == names.back()) leaf = e;
  }
  const std::string element =
      "<" + std::string(names.back()) + ">" + std::string(value) + "</" + std::string(names.back()) + ">";
  if (!leaf) return InsertAtEnd(text, span, names.size() == 1, element);
  std::string result(text);
  if (leaf->selfClosing) {
    result.replace(leaf->start, leaf->end - leaf->start, element);
  } else {
    result.replace(leaf->contentStart, leaf->contentEnd - leaf->contentStart, value);
  }
  return result;
}

}  // namespace simhost::settings
