/*
 * Appends to and searches a node's leaves and children, held in arena memory that gives nothing
 * back singly.
 */
#include "nimbra/element_node.h"

#include <algorithm>
#include <bit>

namespace nimbra {

const LeafText* LeafMap::find(std::string_view name) const {
  const LeafText* found = nullptr;
  for (const Entry* leaf = first_; leaf != nullptr; leaf = leaf->next) {
    if (leaf->name == name) found = &leaf->text;
  }
  return found;
}

void LeafMap::Append(Entry* leaf) {
  (last_ == nullptr ? first_ : last_->next) = leaf;
  last_ = leaf;
}

void NodeList::AddAnother(Arena& memory, ElementNode* node) {
  // Capacities run 1, 4, 16: at size 4, two trailing zeros mean full, so 16 are taken; size 2 has
  // one and still fits.
  if (std::has_single_bit(size_) && std::countr_zero(size_) % 2 == 0) {  // full
    const std::size_t capacity = size_ * 4;
    auto** items = static_cast<ElementNode**>(memory.Allocate(capacity * sizeof(ElementNode*), alignof(ElementNode*)));
    std::copy(begin(), end(), items);
    items_ = items;
  }
  items_[size_++] = node;
}

}  // namespace nimbra
