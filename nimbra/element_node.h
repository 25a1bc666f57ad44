// One container element of a settings document's tree, and the two small
// containers it holds. Both grow in the tree's memory, which is given back
// all at once, so a node is never destroyed on its own.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <string_view>

namespace nimbra {

// The tree's texts are its own copies, kept until the tree is cleared.
struct LeafText {
  std::string_view value;  // unchanged, white space included
  std::string_view attributes;
};

// Leaf name to text, names compared exactly, in a table of open addressing.
class LeafMap {
 public:
  // Null when absent.
  const LeafText* find(std::string_view name) const;
  // Throws std::out_of_range when absent.
  const LeafText& at(std::string_view name) const;
  std::size_t size() const { return size_; }

  LeafText* Find(std::string_view name);
  // Adds `name`, absent so far and kept as long as the map.
  LeafText& Add(std::pmr::memory_resource& memory, std::string_view name);

 private:
  struct Entry {
    std::string_view name;
    LeafText text;
  };
  // The hash beside the entry, so that a probe reads no entry of another.
  struct Slot {
    std::size_t hash = 0;
    Entry* entry = nullptr;  // null when free
  };

  std::size_t Probe(std::string_view name, std::size_t hash) const;

  Slot* slots_ = nullptr;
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

  void Add(std::pmr::memory_resource& memory, ElementNode* node);

 private:
  ElementNode** items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct ElementNode {
  std::string_view name;
  std::string_view attributes;  // kept, never interpreted
  LeafMap leaves;               // a later leaf of the same name replaces the earlier one
  NodeList children;            // duplicates allowed
  ElementNode* parent = nullptr;  // used while building
};

}  // namespace nimbra
