#include "nimbra/open_names.h"

#include <cstring>

namespace nimbra {
namespace {

constexpr std::size_t kShortName = 16;

std::uint64_t Load(const char* at, std::size_t bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, bytes);
  return word;
}

}  // namespace

void OpenNames::Reset(KeySource& keys) {
  shortKey_ = keys.NextKey();
  longKey_ = keys.NextKey();
  for (Cell& cell : cells_) cell = Cell{};
  size_ = covered_ = 0;
  for (Slot& slot : slots_) slot.element = kNone;
}

// A short name is read as two 64-bit words (its first and last eight
// characters, or four, or three single ones: which, its length tells), cut
// into 32-bit halves m0..m3, and keyed as (m0 + k0)(m1 + k1) + (m2 + k2)(m3
// + k3) with 32-bit sums: for two names of one length, the chance that their
// sums agree is about 2^-32 over the key drawn, and it costs two products on
// any processor. The length and a mix of every bit into the slot's follow.
// Longer names, rare and costing their length to read, take SipHash.
std::uint64_t OpenNames::KeyOf(std::string_view name) const {
  const char* at = name.data();
  const std::size_t length = name.size();
  if (length > kShortName) return SipHash(longKey_, name);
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
  const std::uint64_t* k = shortKey_.word;
  std::uint64_t key = static_cast<std::uint64_t>(half(first, 0) + half(k[0], 0)) * (half(first, 1) + half(k[0], 1)) +
                      static_cast<std::uint64_t>(half(last, 0) + half(k[1], 0)) * (half(last, 1) + half(k[1], 1));
  key ^= length;
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDULL;
  return key ^ (key >> 33);
}

void OpenNames::Cover() {
  constexpr std::size_t kMask = (std::size_t{1} << kSlotBits) - 1;
  for (; covered_ < size_; ++covered_) {
    const std::uint64_t key = KeyOf(open_[covered_].name);
    std::size_t slot = static_cast<std::size_t>(key >> (64 - kSlotBits));
    while (slots_[slot].element != kNone) slot = (slot + 1) & kMask;
    slots_[slot].key = key;
    slots_[slot].element = covered_;
    open_[covered_].slot = static_cast<int>(slot);
  }
}

int OpenNames::FindCrowded(std::string_view name) {
  Cover();
  constexpr std::size_t kMask = (std::size_t{1} << kSlotBits) - 1;
  const std::uint64_t key = KeyOf(name);
  for (std::size_t slot = static_cast<std::size_t>(key >> (64 - kSlotBits)); slots_[slot].element != kNone;
       slot = (slot + 1) & kMask) {
    if (slots_[slot].key == key && open_[slots_[slot].element].name == name) return slots_[slot].element;
  }
  return kNone;
}

}  // namespace nimbra
