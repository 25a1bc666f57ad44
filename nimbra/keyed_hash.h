// Keyed hashes for the reader's tables of names: with a key the text cannot
// know, no text can choose names whose keys fall together.
#pragma once

#include <cstdint>
#include <string_view>

namespace nimbra {

struct HashKey {
  std::uint64_t word[2] = {0, 0};
};

// SipHash-1-3 of `text`.
std::uint64_t SipHash(const HashKey& key, std::string_view text);
// SipHash-1-3 of one 64-bit word.
std::uint64_t SipHash(const HashKey& key, std::uint64_t word);

// A stream of keys (SplitMix64), started from what differs from run to run:
// where `place` and the stack lie, the time and the processor time. The
// standard generator of random numbers would bring the library's exceptions
// into the Windows plug-in.
class KeySource {
 public:
  explicit KeySource(const void* place);
  std::uint64_t Next();
  HashKey NextKey() { return HashKey{{Next(), Next()}}; }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace nimbra
