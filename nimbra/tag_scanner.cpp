#include "nimbra/tag_scanner.h"

#include <algorithm>

namespace nimbra {
namespace {

bool IsClosingTag(std::string_view at, std::string_view name) {
  return at.size() >= name.size() + 3 && at[1] == '/' && at.substr(2, name.size()) == name && at[name.size() + 2] == '>';
}

// Tags are short and close together: the first characters are looked at
// one by one, which is cheaper than a library call there.
std::size_t Find(std::string_view text, char c, std::size_t from) {
  for (const std::size_t stop = std::min(text.size(), from + 16); from < stop; ++from) {
    if (text[from] == c) return from;
  }
  return text.find(c, from);
}

}  // namespace

TagScanner::TagScanner(std::string_view span)
    : span_(span), own_(std::make_unique<TagIndex>(span)), index_(own_.get()), offset_(0) {}

TagScanner::TagScanner(std::string_view span, TagIndex& index)
    : span_(span), index_(&index), offset_(static_cast<std::size_t>(span.data() - index.Text().data())) {}

bool TagScanner::Next(std::size_t from, ScannedElement& element) const {
  const std::size_t open = Find(span_, '<', from);
  if (open == std::string_view::npos) return false;
  const std::size_t close = Find(span_, '>', open);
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
  // Any closing tag starts at a '<'. When the first one after the start tag
  // is not the element's own (a container's, or a hostile document's), the
  // index finds it; the name holds no '>', the start tag ended at the first.
  const std::size_t first = Find(span_, '<', close);
  if (first == std::string_view::npos) return false;
  std::size_t closing = first;
  if (!IsClosingTag(span_.substr(first), element.name)) {
    const std::size_t found = index_->FindClosingTag(element.name, offset_ + first, offset_ + span_.size());
    if (found == std::string_view::npos) return false;
    closing = found - offset_;
  }
  element.content = span_.substr(close + 1, closing - (close + 1));
  const std::size_t closingEnd = closing + element.name.size() + 2;  // its '>'
  const std::size_t following = Find(span_, '<', closingEnd);
  element.next = following == std::string_view::npos ? closingEnd : following;
  return true;
}

}  // namespace nimbra
