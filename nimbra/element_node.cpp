#include "nimbra/element_node.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

namespace nimbra {
namespace {

template <typename T>
T* Allocate(std::pmr::memory_resource& memory, std::size_t count) {
  return static_cast<T*>(memory.allocate(count * sizeof(T), alignof(T)));
}

}  // namespace

std::size_t LeafMap::Slot(std::string_view name, std::size_t hash) const {
  const std::size_t mask = capacity_ - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) {
    const Entry& entry = entries_[slots_[i] - 1];
    if (entry.hash == hash && entry.name == name) break;
    i = (i + 1) & mask;
  }
  return i;
}

const LeafText* LeafMap::find(std::string_view name) const {
  if (size_ == 0) return nullptr;
  const std::size_t slot = slots_[Slot(name, std::hash<std::string_view>{}(name))];
  return slot == 0 ? nullptr : &entries_[slot - 1].text;
}

const LeafText& LeafMap::at(std::string_view name) const {
  const LeafText* text = find(name);
  if (text == nullptr) throw std::out_of_range("no such leaf");
  return *text;
}

LeafText* LeafMap::Find(std::string_view name) { return const_cast<LeafText*>(std::as_const(*this).find(name)); }

LeafText& LeafMap::Add(std::pmr::memory_resource& memory, std::string_view name) {
  if ((size_ + 1) * 2 > capacity_) {
    // The old arrays stay in the tree's memory until it is cleared: growing
    // by doubling, they add up to less than the new ones.
    const std::size_t capacity = std::max<std::size_t>(8, capacity_ * 2);
    Entry* entries = Allocate<Entry>(memory, capacity / 2);
    std::copy(entries_, entries_ + size_, entries);
    entries_ = entries;
    slots_ = Allocate<std::size_t>(memory, capacity);
    std::fill(slots_, slots_ + capacity, std::size_t{0});
    capacity_ = capacity;
    for (std::size_t e = 0; e < size_; ++e) slots_[Slot(entries_[e].name, entries_[e].hash)] = e + 1;
  }
  const std::size_t hash = std::hash<std::string_view>{}(name);
  const std::size_t slot = Slot(name, hash);
  entries_[size_] = Entry{name, LeafText{}, hash};
  slots_[slot] = ++size_;
  return entries_[size_ - 1].text;
}

void NodeList::Add(std::pmr::memory_resource& memory, ElementNode* node) {
  if (size_ == capacity_) {
    const std::size_t capacity = std::max<std::size_t>(2, capacity_ * 2);
    ElementNode** items = Allocate<ElementNode*>(memory, capacity);
    std::copy(items_, items_ + size_, items);
    items_ = items;
    capacity_ = capacity;
  }
  items_[size_++] = node;
}

}  // namespace nimbra
