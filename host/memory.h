// Memory the host hands to plug-ins: zero-filled, owned by the plug-in that
// asked until it gives it back, and accounted for so that a leak, a double
// free or a free of foreign memory is seen.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>

namespace host {

class Memory {
 public:
  Memory() = default;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory();

  // A real host runs out of memory long before an int's range; larger
  // requests fail as they would there, so that a count read from a file
  // cannot make the host take gigabytes.
  static constexpr int kMaxBlockBytes = 64 << 20;

  // Zero-filled; null for a negative size or one above the limit (kMaxBlockBytes
  // unless lowered).
  // `owner` is the plug-in's reference number.
  void* Allocate(int size, int owner);
  // A host with less memory: blocks over `bytes` (at most kMaxBlockBytes) are refused.
  void LimitBlocks(int bytes) { blockLimit_ = bytes < kMaxBlockBytes ? bytes : kMaxBlockBytes; }

  enum class FreeResult { Freed, Null, DoubleFree, Foreign };
  FreeResult Free(void* pointer);

  std::size_t Outstanding() const { return blocks_.size(); }
  std::size_t OutstandingBytes() const;
  std::size_t OutstandingFor(int owner) const;
  // The reference number of the plug-in a living block was given to.
  std::optional<int> OwnerOf(const void* pointer) const;

 private:
  int blockLimit_ = kMaxBlockBytes;
  struct Block {
    std::size_t size;
    int owner;
  };
  std::map<const void*, Block> blocks_;
  std::set<const void*> freed_;
};

}  // namespace host
