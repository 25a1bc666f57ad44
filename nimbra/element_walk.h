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
#include <memory>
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
  // with nothing noted, for a text too long for the notes' positions
  // (2 GB).
  bool Read(std::string_view text);
  // Tells `handler` what the level-by-level reading would tell it. A
  // template, so that a final handler's calls are made directly, and can be
  // inlined where its type is complete.
  template <class Handler>
  void Report(Handler& handler) const;

 private:
  // A notification: the start tag's '<', the end of its name and the end of
  // its attributes (its '>', or the '/' before that); for a leaf where its
  // value ends, for a container how many notes its content gave.
  struct Note {
    std::uint32_t open;
    std::uint32_t nameEnd;
    std::uint32_t end;  // kContainer added for a container
    std::uint32_t value;
  };
  static constexpr std::uint32_t kContainer = 0x80000000;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // a self-closing leaf's value
  static constexpr std::size_t kLongest = 0x7FFFFFF0;

  // In blocks small enough for the heap to keep between documents: memory
  // the system maps afresh for each costs a fault a page.
  class Notes {
   public:
    void Add(const Note& note) {
      if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::unique_ptr<Note[]>(new Note[kBlock]));
      blocks_[size_ / kBlock][size_ % kBlock] = note;
      ++size_;
    }
    void Cut(std::size_t size) { size_ = size; }  // keeps the first `size`
    std::size_t Size() const { return size_; }
    Note& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const Note& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

   private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::unique_ptr<Note[]>> blocks_;
    std::size_t size_ = 0;
  };

  std::string_view text_;
  Notes notes_;
  OpenNames names_;
  KeySource keys_;
};

template <class Handler>
void ElementWalk::Report(Handler& handler) const {
  const std::string_view text = text_;
  const auto nameOf = [&](const Note& n) { return std::string_view(text.data() + n.open + 1, n.nameEnd - n.open - 1); };
  const auto attributesOf = [&](const Note& n, std::size_t end) {
    return n.nameEnd < end ? std::string_view(text.data() + n.nameEnd + 1, end - n.nameEnd - 1) : std::string_view();
  };
  struct Open {
    const Note* note;
    std::size_t last;  // its content's last note
  };
  Open open[kMaxMarkupLevels];
  int depth = 0;
  for (std::size_t i = 0; i < notes_.Size(); ++i) {
    const Note& n = notes_[i];
    const std::size_t end = n.end & ~kContainer;
    if ((n.end & kContainer) != 0) {
      handler.ContainerStart(nameOf(n), attributesOf(n, end));
      Open& pushed = open[depth++];
      pushed.note = &n;
      pushed.last = i + n.value;
      if (n.value != 0) continue;
    } else if (n.value == kEmpty) {
      handler.Leaf(nameOf(n), {}, attributesOf(n, end));
    } else {
      handler.Leaf(nameOf(n), std::string_view(text.data() + end + 1, n.value - end - 1), attributesOf(n, end));
    }
    for (; depth > 0 && open[depth - 1].last == i; --depth) {
      const Note& started = *open[depth - 1].note;
      handler.ContainerEnd(nameOf(started), attributesOf(started, started.end & ~kContainer));
    }
  }
}

}  // namespace nimbra
