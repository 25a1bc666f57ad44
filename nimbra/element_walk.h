// Reads a settings document in one forward pass over its tags with a stack
// of the open elements, finding what the level-by-level reading finds: an
// element's content ends at the first "</name>" after its start tag, and a
// level ends at the first element that does not end within it.
//
// An element ends within its level unless the closing tag of an element
// around it comes first, or the text ends. Whether it does is known only
// there, after all that the element holds, and a notification cannot be
// taken back; so the pass notes what it would tell, takes back what an
// element that did not end holds, and the notes are told afterwards.
//
// A tag costs a look at its characters and at the innermost open name; a
// start tag and a closing tag of another name, a lookup among the open
// names (OpenNames), of a cost that no choice of names raises; a tag too
// long to read character by character, or one that holds two "</", a look
// at its end for each open name.
#pragma once

#include <cstddef>
#include <cstdint>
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

  // The pass over `text`, which must outlive the walk's use of it. False,
  // with nothing noted, for a text too long for the notes' positions.
  bool Read(std::string_view text);
  // Tells `handler` what the level-by-level reading would tell it.
  void Report(MarkupHandler& handler) const;

 private:
  // A notification: the start tag's '<', the end of its name and the end of
  // its attributes (its '>', or the '/' before that), and for a leaf where
  // its value ends.
  struct Note {
    std::uint32_t open;
    std::uint32_t nameEnd;
    std::uint32_t end;
    std::uint32_t value;
  };
  static constexpr std::uint32_t kStart = 0xFFFFFFFF;
  static constexpr std::uint32_t kEnd = 0xFFFFFFFE;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFD;  // a self-closing leaf
  static constexpr std::size_t kLongest = 0xFFFFFFF0;

  std::string_view text_;
  std::vector<Note> notes_;
  OpenNames names_;
  KeySource keys_;
};

}  // namespace nimbra
