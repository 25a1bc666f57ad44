/*
 * Builds a container's leaf table and its list of children in the tree's arena. Assign places a
 * whole chain of leaves through Probe, and find later retraces the same probes, so both depend on
 * the same hash and capacity. Outgrown arrays and replaced tables stay in the arena until its
 * Release.
 */
#include "nimbra/element_node.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace nimbra {
namespace {

template <typename T>
T* Allocate(Arena& memory, std::size_t count) {
  return static_cast<T*>(memory.Allocate(count * sizeof(T), alignof(T)));
}

// FNV-1a, as leaf names are short, then mixed: names that differ only in
// their last characters would otherwise crowd neighbouring slots.
std::size_t Hash(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDULL;
  return static_cast<std::size_t>(hash ^ (hash >> 33));
}

}  // namespace

std::size_t LeafMap::Probe(std::string_view name, std::size_t hash) const {
  // The capacity is a power of two, so the mask wraps the index; at least half the slots stay
  // free, so the loop ends even for an absent name.
  const std::size_t mask = capacity_ - 1;
  std::size_t i = hash & mask;
  while (slots_[i].entry != nullptr && (slots_[i].hash != hash || slots_[i].entry->name != name)) i = (i + 1) & mask;
  return i;
}

const LeafText* LeafMap::find(std::string_view name) const {
  // An empty map has no slots to probe.
  if (size_ == 0) return nullptr;
  const Entry* entry = slots_[Probe(name, Hash(name))].entry;
  return entry == nullptr ? nullptr : &entry->text;
}

void LeafMap::Assign(Arena& memory, Entry* first, std::size_t count) {
  *this = LeafMap();
  if (count == 0) return;
  // Five leaves need ten slots and get 16. The count includes duplicates, so the table cannot fill
  // up.
  capacity_ = 8;
  while (capacity_ < count * 2) capacity_ *= 2;
  slots_ = Allocate<Slot>(memory, capacity_);
  std::uninitialized_fill(slots_, slots_ + capacity_, Slot{});
  // A large table is read far out of the cache: each leaf's slot is fetched
  // a few leaves ahead, while the leaves before it are placed.
  constexpr std::size_t kAhead = 8;
  std::size_t ahead[kAhead];
  const std::size_t mask = capacity_ - 1;
  Entry* fetched = first;
  const auto fetch = [&](std::size_t i) {
    ahead[i % kAhead] = Hash(fetched->name);
    __builtin_prefetch(slots_ + (ahead[i % kAhead] & mask), 1);
    fetched = fetched->next;
  };
  for (std::size_t i = 0; i < count && i < kAhead; ++i) fetch(i);
  Entry* leaf = first;
  for (std::size_t i = 0; i < count; ++i) {
    Entry* const following = leaf->next;
    const std::size_t hash = ahead[i % kAhead];
    // Leaf i + 8 reuses the place of leaf i in the ring, so this must follow the read of that
    // hash.
    if (i + kAhead < count) fetch(i + kAhead);
    Slot& slot = slots_[Probe(leaf->name, hash)];
    if (slot.entry != nullptr) {
      // The first entry keeps its place in the chain and takes the later text.
      slot.entry->text = leaf->text;
    } else {
      slot = Slot{hash, leaf};
      (last_ == nullptr ? first_ : last_->next) = leaf;
      last_ = leaf;
      ++size_;
    }
    leaf = following;
  }
  // The last kept leaf may still point at a dropped duplicate: in A, B, A, the link from B to the
  // second A is cut here.
  last_->next = nullptr;
}

void NodeList::Add(Arena& memory, ElementNode* node) {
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
