// The short names of the elements open at one point of a document, at most
// one of each, in a small table keyed afresh for each document: whether a
// name is among them costs one keyed hash and a probe or two, however the
// names are chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nimbra/keyed_hash.h"

namespace nimbra {

class OpenNames {
 public:
  // More names than elements can be open: a slot stays free for every one.
  static constexpr std::size_t kMaxNames = 64;
  // Longer names are compared with the open ones directly, at the cost of
  // reading them.
  static constexpr std::size_t kMaxLength = 16;
  static constexpr int kNone = -1;

  // Empty, under a new key from `keys`.
  void Reset(KeySource& keys);

  // Where `name` is or would go.
  struct Place {
    std::uint64_t key;
    std::size_t slot;
  };
  Place Find(std::string_view name) const;
  // The element open under the name at `place`; kNone when none is.
  int ElementAt(const Place& place) const { return slots_[place.slot].element; }

  // Adds `name`, absent from the table and found at `place`, for `element`.
  // Names leave in the opposite order to the one they came in (elements
  // close inside out), so no later name's probe crosses the freed slot.
  void Add(const Place& place, std::string_view name, int element);
  void Remove(std::size_t slot) { slots_[slot].element = kNone; }

 private:
  static constexpr int kSlotBits = 7;  // twice kMaxNames
  struct Slot {
    std::uint64_t key = 0;
    std::string_view name;
    int element = kNone;
  };

  std::uint64_t KeyOf(std::string_view name) const;

  HashKey key_;
  Slot slots_[std::size_t{1} << kSlotBits];
};

}  // namespace nimbra
