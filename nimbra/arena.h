// The settings tree's memory: blocks taken from the heap as the tree grows,
// each twice the last, and given back all at once. The standard library's
// memory resources would serve, but they bring its thread support, and with
// it the whole of its exception helpers, into the Windows plug-in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace nimbra {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `bytes` at a multiple of `alignment` (a power of two, at most that of
  // std::max_align_t), valid until Release.
  void* Allocate(std::size_t bytes, std::size_t alignment) {
    std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
    if (blocks_.empty() || at + bytes > size_) {
      NewBlock(bytes);
      at = 0;
    }
    used_ = at + bytes;
    return blocks_.back().get() + at;
  }

  // Gives back every block; the next holds at least `expected` bytes.
  // Large blocks taken once and given back stay with the heap for the next
  // tree, where small ones are returned to the system and its pages fault
  // again when taken anew.
  void Release(std::size_t expected = 0) {
    blocks_.clear();
    used_ = size_ = 0;
    next_ = std::max(kFirstBlock, expected);
  }

 private:
  static constexpr std::size_t kFirstBlock = 4096;

  void NewBlock(std::size_t least) {
    size_ = std::max(next_, least);
    blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size_]));  // left uninitialised
    next_ = size_ * 2;
    used_ = 0;
  }

  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::size_t used_ = 0;
  std::size_t size_ = 0;
  std::size_t next_ = kFirstBlock;
};

}  // namespace nimbra
