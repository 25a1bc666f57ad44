// One container element of a settings document's tree, and the two small
// containers it holds. Both grow in the tree's memory, which is given back
// all at once, so a node is never destroyed on its own.
#pragma once

#include <cstddef>
#include <string_view>

#include "nimbra/arena.h"

namespace nimbra {

// The tree's texts are its own copies, or views into a text that outlasts
// it, kept until the tree is cleared.
struct LeafText {
  std::string_view value;  // unchanged, white space included
  std::string_view attributes;
};

// Leaf name to text, names compared exactly: the leaves in document order,
// and a lookup that reads them all and takes the last of the name. A table
// would cost every container its making and could be flooded by names that
// share a slot; the reader looks up a dozen leaves, so a pass over a
// container's leaves costs no more than reading them did.
class LeafMap {
 public:
  struct Entry {
    std::string_view name;
    LeafText text;
    Entry* next = nullptr;  // the following leaf
  };

  // The text of the last leaf of the name, which replaced any before it;
  // null when absent.
  const LeafText* find(std::string_view name) const;
  bool empty() const { return first_ == nullptr; }

  // Takes `leaf`, its name kept as long as the map, after the others.
  void Append(Entry* leaf);

 private:
  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
};

struct ElementNode;

// The children of a node, in document order. Most containers hold one, or
// none: the first is kept in place, and an array is made for a second.
class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;  // `begin` may point into it
  NodeList& operator=(const NodeList&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ElementNode* operator[](std::size_t i) const { return begin()[i]; }
  ElementNode* const* begin() const { return items_ != nullptr ? items_ : &first_; }
  ElementNode* const* end() const { return begin() + size_; }

  void Add(Arena& memory, ElementNode* node) {
    if (size_ == 0) {
      first_ = node;
      size_ = 1;
      return;
    }
    AddAnother(memory, node);
  }

 private:
  void AddAnother(Arena& memory, ElementNode* node);

  ElementNode* first_ = nullptr;
  // Once there are two: room for the next power of four, so that a node
  // need not keep its capacity.
  ElementNode** items_ = nullptr;
  std::size_t size_ = 0;
};

struct ElementNode {
  std::string_view name;
  std::string_view attributes;    // kept, never interpreted
  LeafMap leaves;                 // a later leaf of the same name replaces the earlier one
  NodeList children;              // duplicates allowed
  ElementNode* parent = nullptr;  // used while building
};

}  // namespace nimbra
