#include "host/memory.h"

#include <cstdlib>

namespace host {

Memory::~Memory() {
  for (auto& [pointer, block] : blocks_) std::free(const_cast<void*>(pointer));
}

void* Memory::Allocate(int size, int owner) {
  if (size < 0 || size > blockLimit_) return nullptr;
  // A zero-byte request still gets a distinct block, so it can be freed.
  void* pointer = std::calloc(size == 0 ? 1 : static_cast<std::size_t>(size), 1);
  if (pointer == nullptr) return nullptr;
  blocks_[pointer] = Block{static_cast<std::size_t>(size), owner};
  freed_.erase(pointer);
  return pointer;
}

Memory::FreeResult Memory::Free(void* pointer) {
  if (pointer == nullptr) return FreeResult::Null;
  auto it = blocks_.find(pointer);
  if (it == blocks_.end()) return freed_.count(pointer) ? FreeResult::DoubleFree : FreeResult::Foreign;
  // The address is recorded before the block is freed: a pointer's value is
  // not to be used after that, and g++ says so on 32-bit builds.
  freed_.insert(pointer);
  blocks_.erase(it);
  std::free(pointer);
  return FreeResult::Freed;
}

std::size_t Memory::OutstandingBytes() const {
  std::size_t bytes = 0;
  for (const auto& [pointer, block] : blocks_) bytes += block.size;
  return bytes;
}

std::size_t Memory::OutstandingFor(int owner) const {
  std::size_t count = 0;
  for (const auto& [pointer, block] : blocks_) count += block.owner == owner;
  return count;
}

}  // namespace host

namespace host {

std::optional<int> Memory::OwnerOf(const void* pointer) const {
  auto it = blocks_.find(pointer);
  if (it == blocks_.end()) return std::nullopt;
  return it->second.owner;
}

}  // namespace host
