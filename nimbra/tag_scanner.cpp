#include "nimbra/tag_scanner.h"

namespace nimbra {

bool TagScanner::Next(std::size_t from, ScannedElement& element) const {
  const std::size_t open = span_.find('<', from);
  if (open == std::string_view::npos) return false;
  const std::size_t close = span_.find('>', open);
  if (close == std::string_view::npos) return false;

  // span_[open] is '<', so the character before the '>' always exists.
  element.selfClosing = span_[close - 1] == '/';
  const std::size_t stretchEnd = element.selfClosing ? close - 1 : close;
  const std::string_view stretch = span_.substr(open + 1, stretchEnd - (open + 1));
  // Only a space ends the name; a tab or a line break belongs to it.
  const std::size_t space = stretch.find(' ');
  element.name = stretch.substr(0, space);
  element.attributes = space == std::string_view::npos ? std::string_view() : stretch.substr(space + 1);

  if (element.selfClosing) {
    element.content = std::string_view();
    element.next = close + 1;
    return true;
  }
  const std::size_t closing = FindClosingTag(close, element.name);
  if (closing == std::string_view::npos) return false;
  element.content = span_.substr(close + 1, closing - (close + 1));
  const std::size_t closingEnd = closing + element.name.size() + 2;  // its '>'
  const std::size_t following = span_.find('<', closingEnd);
  element.next = following == std::string_view::npos ? closingEnd : following;
  return true;
}

// The first "</name>" that starts at or after `from`. A name holds no '>'
// (the start tag ended at the first one), so a match ends at a '>' and a
// comparison run backwards from a '>' stops at the latest on the previous
// '>': every character is compared a bounded number of times, and a hostile
// document cannot make the search quadratic.
std::size_t TagScanner::FindClosingTag(std::size_t from, std::string_view name) const {
  const std::size_t length = name.size() + 3;
  for (std::size_t end = span_.find('>', from); end != std::string_view::npos; end = span_.find('>', end + 1)) {
    if (end + 1 < from + length) continue;  // it would start before `from`
    const std::size_t start = end + 1 - length;
    std::size_t i = name.size();
    while (i > 0 && span_[start + 1 + i] == name[i - 1]) --i;
    if (i == 0 && span_[start + 1] == '/' && span_[start] == '<') return start;
  }
  return std::string_view::npos;
}

}  // namespace nimbra
