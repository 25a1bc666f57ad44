#include "nimbra/element_node.h"

#include <algorithm>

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

void NodeList::Add(Arena& memory, ElementNode* node) {
  if (size_ == 0) {
    first_ = node;
    size_ = 1;
    return;
  }
  if (size_ == capacity_) {
    const std::size_t capacity = capacity_ * 4;
    auto** items = static_cast<ElementNode**>(memory.Allocate(capacity * sizeof(ElementNode*), alignof(ElementNode*)));
    std::copy(begin(), end(), items);
    items_ = items;
    capacity_ = capacity;
  }
  items_[size_++] = node;
}

}  // namespace nimbra
