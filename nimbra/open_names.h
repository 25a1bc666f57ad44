// The names of the elements open at one point of a document, innermost
// last, at most one of each. Whether a name is among them costs a look at
// the few open names that share its cell (by its length and a few of its
// characters); a text can crowd a cell, and then the lookup costs a keyed
// hash and a probe or two in a table keyed afresh for each document,
// however the names are chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nimbra/keyed_hash.h"

namespace nimbra {

class OpenNames {
 public:
  static constexpr int kMaxNames = 64;
  static constexpr int kNone = -1;

  // Empty, under a new key from `keys`.
  void Reset(KeySource& keys);

  // The element open under `name`, 0 the outermost; kNone when none is.
  int Find(std::string_view name);
  // `name` for the element opened inside the others, when no element is
  // open under it (there are fewer than kMaxNames); else that element.
  int Push(std::string_view name);
  // The innermost.
  void Pop();

 private:
  static constexpr int kCellBits = 10;
  // A cell that holds more is searched through the table.
  static constexpr int kCrowded = 4;
  // The table keeps at least one free slot for every name in it, and takes
  // the open names in only when a crowded cell asks for them.
  static constexpr int kSlotBits = 7;
  struct Open {
    std::string_view name;
    int cell;
    int next;  // the next older in its cell
    int slot;  // in the table, once there
  };
  struct Slot {
    std::uint64_t key = 0;
    int element = kNone;
  };
  struct Cell {
    signed char newest = kNone;
    unsigned char count = 0;
  };

  static int CellOf(std::string_view name);
  int FindIn(const Cell& cell, std::string_view name);
  int FindCrowded(std::string_view name);
  std::uint64_t KeyOf(std::string_view name) const;
  // Every open name in the table.
  void Cover();

  HashKey shortKey_;
  HashKey longKey_;
  Cell cells_[1 << kCellBits];
  Open open_[kMaxNames];
  int size_ = 0;
  int covered_ = 0;  // the outermost that many are in the table
  Slot slots_[1 << kSlotBits];
};

inline int OpenNames::CellOf(std::string_view name) {
  const std::size_t n = name.size();
  if (n == 0) return 0;
  const auto c = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])); };
  const std::size_t second = n > 1 ? 1 : 0;
  const std::uint64_t x = n | c(0) << 16 | c(second) << 24 | c(n - 1 - second) << 32 | c(n - 1) << 40;
  return static_cast<int>((x * 0x9E3779B97F4A7C15ULL) >> (64 - kCellBits));
}

inline int OpenNames::FindIn(const Cell& cell, std::string_view name) {
  if (cell.count > kCrowded) return FindCrowded(name);
  for (int element = cell.newest; element != kNone; element = open_[element].next) {
    if (open_[element].name == name) return element;
  }
  return kNone;
}

inline int OpenNames::Find(std::string_view name) { return FindIn(cells_[CellOf(name)], name); }

inline int OpenNames::Push(std::string_view name) {
  const int at = CellOf(name);
  Cell& cell = cells_[at];
  if (cell.newest != kNone) {
    const int open = FindIn(cell, name);
    if (open != kNone) return open;
  }
  Open& pushed = open_[size_++];  // field by field: a whole one built aside would be read back before stored
  pushed.name = name;
  pushed.cell = at;
  pushed.next = cell.newest;
  cell.newest = static_cast<signed char>(size_ - 1);
  ++cell.count;
  return kNone;
}

// Names leave the table in the opposite order to the one they came in, so
// no probe of a name still there crosses the slot freed.
inline void OpenNames::Pop() {
  const Open& popped = open_[--size_];
  Cell& cell = cells_[popped.cell];
  cell.newest = static_cast<signed char>(popped.next);
  --cell.count;
  if (covered_ > size_) {
    slots_[popped.slot].element = kNone;
    covered_ = size_;
  }
}

}  // namespace nimbra
