#include "nimbra/open_names.h"

#include <cstring>

namespace nimbra {

void OpenNames::Reset(KeySource& keys) {
  key_ = keys.NextKey();
  for (Slot& slot : slots_) slot.element = kNone;
}

namespace {

std::uint64_t Load(const char* at, std::size_t bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, bytes);
  return word;
}

}  // namespace

// A name is read as two 64-bit words (its first and last eight characters,
// or four, or three single ones: which, its length tells), cut into 32-bit
// halves m0..m3, and keyed as (m0 + k0)(m1 + k1) + (m2 + k2)(m3 + k3) with
// 32-bit sums: for two names of one length, the chance that their sums
// agree is about 2^-32 over the key drawn, and it costs two products on any
// processor. The length and a mix of every bit into the slot's follow.
std::uint64_t OpenNames::KeyOf(std::string_view name) const {
  const char* at = name.data();
  const std::size_t length = name.size();
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (length >= 8) {
    first = Load(at, 8);
    last = Load(at + length - 8, 8);
  } else if (length >= 4) {
    first = Load(at, 4) | Load(at + length - 4, 4) << 32;
  } else if (length > 0) {
    first = Load(at, 1) | Load(at + length / 2, 1) << 8 | Load(at + length - 1, 1) << 16;
  }
  const auto half = [](std::uint64_t word, int i) { return static_cast<std::uint32_t>(word >> (32 * i)); };
  const std::uint64_t* k = key_.word;
  std::uint64_t key =
      static_cast<std::uint64_t>(half(first, 0) + half(k[0], 0)) * (half(first, 1) + half(k[0], 1)) +
      static_cast<std::uint64_t>(half(last, 0) + half(k[1], 0)) * (half(last, 1) + half(k[1], 1));
  key ^= length;
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDULL;
  return key ^ (key >> 33);
}

OpenNames::Place OpenNames::Find(std::string_view name) const {
  const std::uint64_t key = KeyOf(name);
  constexpr std::size_t kMask = (std::size_t{1} << kSlotBits) - 1;
  std::size_t slot = static_cast<std::size_t>(key >> (64 - kSlotBits));
  for (; slots_[slot].element != kNone; slot = (slot + 1) & kMask) {
    if (slots_[slot].key == key && slots_[slot].name == name) break;
  }
  return Place{key, slot};
}

void OpenNames::Add(const Place& place, std::string_view name, int element) {
  // Field by field: a whole slot built aside and copied in is read back
  // before its parts are stored.
  Slot& slot = slots_[place.slot];
  slot.key = place.key;
  slot.name = name;
  slot.element = element;
}

}  // namespace nimbra
