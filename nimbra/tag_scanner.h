// Finds the elements of one level of a settings document: a start tag, its
// content and the first matching closing tag after it.
#pragma once

#include <cstddef>
#include <string_view>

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
  explicit TagScanner(std::string_view span) : span_(span) {}

  // The next complete element at or after `from`. False when a '<' starts
  // no complete element: no '>' after it, or no closing tag for it.
  bool Next(std::size_t from, ScannedElement& element) const;

 private:
  std::size_t FindClosingTag(std::size_t from, std::string_view name) const;

  std::string_view span_;
};

}  // namespace nimbra
