// Finds the elements of one level of a settings document: a start tag, its
// content and the first matching closing tag after it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "nimbra/tag_index.h"

namespace nimbra {

// Views into the scanned span.
struct ScannedElement {
  std::string_view name;
  std::string_view attributes;  // what follows the name's space, never interpreted
  std::string_view content;
  bool selfClosing = false;
  std::size_t next = 0;  // where the search for the following element continues
};

class TagScanner {
 public:
  // Indexes the span's closing tags itself.
  explicit TagScanner(std::string_view span);
  // Shares `index`, whose text holds the span: the scanners of nested levels
  // then find their closing tags without reading the span's text again.
  TagScanner(std::string_view span, TagIndex& index);
  TagScanner(const TagScanner&) = delete;
  TagScanner& operator=(const TagScanner&) = delete;

  // The next complete element at or after `from`. False when a '<' starts
  // no complete element: no '>' after it, or no closing tag for it.
  bool Next(std::size_t from, ScannedElement& element) const;

 private:
  std::string_view span_;
  std::unique_ptr<TagIndex> own_;
  TagIndex* index_;
  std::size_t offset_;  // of the span in the index's text
};

}  // namespace nimbra
