#include "tools/simhost/settings/weather_file.h"

#include <optional>
#include <vector>

#include "nimbra/tag_index.h"
#include "nimbra/tag_scanner.h"

namespace simhost::settings {
namespace {

// Offsets into the text of one element, as nimbra's scanner cuts it; an
// element holding a '<' is a container.
struct Element {
  std::string_view name;
  std::size_t start = 0;  // its '<'
  std::size_t contentStart = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;  // just after a self-closing one
  bool selfClosing = false;
  bool container = false;
};

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The elements of one level, walked with nimbra's own scanner: its views
// point into the text, so they give the offsets.
std::vector<Element> Level(nimbra::TagIndex& index, Span span) {
  const std::string_view text = index.Text();
  const nimbra::TagScanner scanner(text.substr(span.start, span.end - span.start), index);
  const auto offset = [&](std::string_view view) { return static_cast<std::size_t>(view.data() - text.data()); };
  std::vector<Element> elements;
  nimbra::ScannedElement scanned;
  for (std::size_t at = 0; scanner.Next(at, scanned); at = scanned.next) {
    Element e;
    e.name = scanned.name;
    e.start = offset(scanned.name) - 1;
    e.selfClosing = scanned.selfClosing;
    if (e.selfClosing) {
      e.contentStart = e.contentEnd = e.end = span.start + scanned.next;
    } else {
      e.contentStart = offset(scanned.content);
      e.contentEnd = e.contentStart + scanned.content.size();
      e.container = scanned.content.find('<') != std::string_view::npos;
    }
    elements.push_back(e);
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
  nimbra::TagIndex index(text);
  Span span{0, text.size()};
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<Element> container;
    for (const Element& e : Level(index, span)) {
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
  for (const Element& e : Level(index, span)) {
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
