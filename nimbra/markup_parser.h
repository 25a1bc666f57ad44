// Cuts a settings document into elements and reports them to a handler.
// Never fails: a level ends at the first element it cannot complete, and
// whatever text follows in that level is ignored.
#pragma once

#include <cstddef>
#include <string_view>

#include "nimbra/element_walk.h"
#include "nimbra/markup_handler.h"
#include "nimbra/tag_index.h"

namespace nimbra {

class ElementTree;

class MarkupParser {
 public:
  static constexpr int kMaxLevels = kMaxMarkupLevels;

  // Two readings that report alike: one pass over the tags (ElementWalk),
  // or level by level, each level finding its closing tags in an index of
  // them all, which the tests hold the first to (and which reads a text of
  // 4 GB or more).
  enum class Reading { kOnePass, kByLevel };

  // `forwardBudget` as the index takes it; 0 has the index find every
  // closing tag that does not follow its start tag's content directly.
  explicit MarkupParser(MarkupHandler& handler, Reading reading = Reading::kOnePass,
                        std::size_t forwardBudget = TagIndex::kForwardBudget)
      : handler_(&handler), reading_(reading), forwardBudget_(forwardBudget) {}
  // The settings document's own handler, told directly rather than through
  // the interface: a call a container otherwise.
  explicit MarkupParser(ElementTree& tree);

  void Parse(const char* text, std::size_t length);

 private:
  void ParseLevel(std::string_view span, int level);

  std::string_view text_;
  ElementWalk walk_;
  // The levels share one index of the text's closing tags, so that no level
  // reads its content again to find one.
  TagIndex index_;
  MarkupHandler* handler_;
  ElementTree* tree_ = nullptr;  // the handler, when it is one
  Reading reading_;
  std::size_t forwardBudget_;
};

}  // namespace nimbra
