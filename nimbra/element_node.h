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

// Leaf name to text, names compared exactly, in a table of open addressing
// made once for all of a container's leaves, so that no table is outgrown.
class LeafMap {
 public:
  struct Entry {
    std::string_view name;
    LeafText text;
    Entry* next = nullptr;  // the following leaf
  };

  // Null when absent.
  const LeafText* find(std::string_view name) const;
  std::size_t size() const { return size_; }
  // One entry a name, linked in the order the names first came.
  Entry* First() const { return first_; }
  Entry* Last() const { return last_; }

  // Takes the `count` leaves linked from `first`, in document order, their
  // names kept as long as the map; a later leaf of a name replaces the
  // earlier one, which leaves the chain.
  void Assign(Arena& memory, Entry* first, std::size_t count);

 private:
  // The hash beside the entry, so that a probe reads no entry of another.
  struct Slot {
    std::size_t hash = 0;
    Entry* entry = nullptr;  // null when free
  };

  std::size_t Probe(std::string_view name, std::size_t hash) const;

  Slot* slots_ = nullptr;
  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // slots, at least twice the entries
};

struct ElementNode;

// The children of a node, in document order.
class NodeList {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ElementNode* operator[](std::size_t i) const { return items_[i]; }
  ElementNode* const* begin() const { return items_; }
  ElementNode* const* end() const { return items_ + size_; }

  void Add(Arena& memory, ElementNode* node);

 private:
  ElementNode** items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct ElementNode {
  std::string_view name;
  std::string_view attributes;    // kept, never interpreted
  LeafMap leaves;                 // a later leaf of the same name replaces the earlier one
  NodeList children;              // duplicates allowed
  ElementNode* parent = nullptr;  // used while building
};

}  // namespace nimbra
