#include "nimbra/element_node.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace nimbra {
namespace {

template <typename T>
T* Allocate(std::pmr::memory_resource& memory, std::size_t count) {
  return static_cast<T*>(memory.allocate(count * sizeof(T), alignof(T)));
}

}  // namespace

std::size_t LeafMap::Probe(std::string_view name, std::size_t hash) const {
  const std::size_t mask = capacity_ - 1;
  std::size_t i = hash & mask;
  while (slots_[i].entry != nullptr && (slots_[i].hash != hash || slots_[i].entry->name != name)) i = (i + 1) & mask;
  return i;
}

const LeafText* LeafMap::find(std::string_view name) const {
  if (size_ == 0) return nullptr;
  const Entry* entry = slots_[Probe(name, std::hash<std::string_view>{}(name))].entry;
  return entry == nullptr ? nullptr : &entry->text;
}

const LeafText& LeafMap::at(std::string_view name) const {
  const LeafText* text = find(name);
  if (text == nullptr) throw std::out_of_range("no such leaf");
  return *text;
}

LeafText* LeafMap::Find(std::string_view name) { return const_cast<LeafText*>(std::as_const(*this).find(name)); }

LeafText& LeafMap::Add(std::pmr::memory_resource& memory, std::string_view name) {
  if ((size_ + 1) * 2 > capacity_) {
    // The old table stays in the tree's memory until it is cleared: growing
    // by doubling, the old ones add up to less than the new one.
    const Slot* old = slots_;
    const std::size_t oldCapacity = capacity_;
    capacity_ = std::max<std::size_t>(8, capacity_ * 2);
    slots_ = Allocate<Slot>(memory, capacity_);
    std::fill(slots_, slots_ + capacity_, Slot{});
    // The names are distinct: each goes to the first free slot of its hash.
    const std::size_t mask = capacity_ - 1;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      if (old[i].entry == nullptr) continue;
      std::size_t j = old[i].hash & mask;
      while (slots_[j].entry != nullptr) j = (j + 1) & mask;
      slots_[j] = old[i];
    }
  }
  const std::size_t hash = std::hash<std::string_view>{}(name);
  Entry* entry = new (memory.allocate(sizeof(Entry), alignof(Entry))) Entry{name, LeafText{}};
  slots_[Probe(name, hash)] = Slot{hash, entry};
  ++size_;
  return entry->text;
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
