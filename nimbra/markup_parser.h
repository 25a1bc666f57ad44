// Cuts a settings document into elements, level by level, and reports them
// to a handler. Never fails: a level ends at the first element it cannot
// complete, and whatever text follows in that level is ignored.
#pragma once

#include <cstddef>
#include <string_view>

#include "nimbra/tag_index.h"

namespace nimbra {

// Notified in document order. The views point into the parsed text and are
// valid during the call only.
class MarkupHandler {
 public:
  virtual ~MarkupHandler() = default;
  virtual void ContainerStart(std::string_view name, std::string_view attributes) = 0;
  virtual void Leaf(std::string_view name, std::string_view value, std::string_view attributes) = 0;
  virtual void ContainerEnd(std::string_view name, std::string_view attributes) = 0;
};

class MarkupParser {
 public:
  // The document is the first level; the content of a container at level n
  // is level n + 1. A level deeper than this is read as holding no elements,
  // so that no document, however nested, can exhaust the stack; settings
  // documents are three levels deep.
  static constexpr int kMaxLevels = 64;

  // `forwardBudget` as the index takes it; 0 has the index find every
  // closing tag that does not follow its start tag's content directly.
  explicit MarkupParser(MarkupHandler& handler, std::size_t forwardBudget = TagIndex::kForwardBudget)
      : handler_(&handler), forwardBudget_(forwardBudget) {}

  // The levels share one index of the text's closing tags, so that no level
  // reads its content again to find one.
  void Parse(const char* text, std::size_t length);

 private:
  void ParseLevel(std::string_view span, int level);

  std::string_view text_;
  TagIndex index_;
  MarkupHandler* handler_;
  std::size_t forwardBudget_;
};

}  // namespace nimbra
