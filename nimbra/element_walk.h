// Reads a settings document in two forward passes over its tags, each with
// a stack of the open elements, finding what the level-by-level reading
// finds: an element's content ends at the first "</name>" after its start
// tag, and a level ends at the first element that does not end within it.
//
// An element ends within its level unless the closing tag of an element
// around it comes first, or the text ends. Whether it does is known only
// there, after all that the element holds, and a notification cannot be
// taken back; so the first pass, which notifies no one, finds the elements
// that do not end within their levels, and the second reports the others.
// A tag costs a look at its characters and at the innermost open name. In
// the first pass, a start tag and a closing tag of another name cost a
// lookup among the open names (OpenNames), of a cost that no choice of names
// raises; a tag too long to read character by character, or one that holds
// two "</", a look at its end for each open name.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "nimbra/keyed_hash.h"
#include "nimbra/markup_handler.h"
#include "nimbra/open_names.h"

namespace nimbra {

class ElementWalk {
 public:
  ElementWalk() : keys_(this) {}
  ElementWalk(const ElementWalk&) = delete;
  ElementWalk& operator=(const ElementWalk&) = delete;

  // The first pass over `text`, which must outlive the walk's use of it.
  void Survey(std::string_view text);
  // The second pass: `handler` is told what the level-by-level reading
  // would tell it.
  void Report(MarkupHandler& handler) const;

 private:
  std::string_view text_;
  // Where each element that does not end within its level starts, in text
  // order; only those the second pass meets.
  std::vector<std::size_t> unended_;
  OpenNames names_;
  KeySource keys_;
};

}  // namespace nimbra
