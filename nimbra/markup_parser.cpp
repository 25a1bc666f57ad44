#include "nimbra/markup_parser.h"

#include "nimbra/element_tree.h"
#include "nimbra/tag_scanner.h"

namespace nimbra {

MarkupParser::MarkupParser(ElementTree& tree) : MarkupParser(static_cast<MarkupHandler&>(tree)) { tree_ = &tree; }

void MarkupParser::Parse(const char* text, std::size_t length) {
  text_ = std::string_view(text, length);
  if (reading_ == Reading::kOnePass && walk_.Read(text_)) {
    if (tree_ != nullptr) {
      walk_.Report(*tree_);
    } else {
      walk_.Report(*handler_);
    }
    return;
  }
  index_.Build(text_, forwardBudget_);
  ParseLevel(text_, 1);
}

// An element whose content holds a '<' is a container. An empty name gives
// no notification, but a container's content is still read and lands in the
// enclosing container. A container whose content ends with a self-closing
// element is read like any other, and its level goes on after it.
void MarkupParser::ParseLevel(std::string_view span, int level) {
  if (level > kMaxLevels) return;
  const TagScanner scanner(span, index_);
  ScannedElement element;
  // Each element ends after its start tag, so the position always advances.
  for (std::size_t position = 0; scanner.Next(position, element); position = element.next) {
    if (element.content.find('<') != std::string_view::npos) {
      if (!element.name.empty()) handler_->ContainerStart(element.name, element.attributes);
      ParseLevel(element.content, level + 1);
      if (!element.name.empty()) handler_->ContainerEnd(element.name, element.attributes);
    } else if (!element.name.empty()) {
      handler_->Leaf(element.name, element.content, element.attributes);
    }
  }
}

}  // namespace nimbra
