/*
 * Computes SipHash of a text or of one word under a two-word key, and draws 64-bit values from a
 * seeded state. Sip takes the input word by word, one round each; Result comes once, at the end,
 * since its three rounds alter the state. KeySource seeds itself from addresses and clocks, then
 * steps with SplitMix.
 */
#include "nimbra/keyed_hash.h"

#include <cstring>
#include <ctime>

namespace nimbra {
namespace {

std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

class Sip {
 public:
  explicit Sip(const HashKey& key)
      : v0_(key.word[0] ^ 0x736F6D6570736575ULL),
        v1_(key.word[1] ^ 0x646F72616E646F6DULL),
        v2_(key.word[0] ^ 0x6C7967656E657261ULL),
        v3_(key.word[1] ^ 0x7465646279746573ULL) {}

  void Take(std::uint64_t word) {
    v3_ ^= word;
    Round();
    v0_ ^= word;
  }
  std::uint64_t Result() {
    v2_ ^= 0xFF;
    Round();
    Round();
    Round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void Round() {
    v0_ += v1_;
    v1_ = Rotate(v1_, 13) ^ v0_;
    v0_ = Rotate(v0_, 32);
    v2_ += v3_;
    v3_ = Rotate(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = Rotate(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = Rotate(v1_, 17) ^ v2_;
    v2_ = Rotate(v2_, 32);
  }

  std::uint64_t v0_, v1_, v2_, v3_;
};

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = state += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t SipHash(const HashKey& key, std::string_view text) {
  Sip sip(key);
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; left -= 8, at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    sip.Take(word);
  }
  // The bytes left, at most seven, fill the low end and the length modulo 256 the top byte: an
  // 11-byte text gives one full word, then three bytes with 11 << 56.
  std::uint64_t last = static_cast<std::uint64_t>(text.size()) << 56;
  for (std::size_t i = 0; i < left; ++i)
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  sip.Take(last);
  return sip.Result();
}

// No length word is added, so this is not the hash of the same eight bytes as text.
std::uint64_t SipHash(const HashKey& key, std::uint64_t word) {
  Sip sip(key);
  sip.Take(word);
  return sip.Result();
}

KeySource::KeySource(const void* place) {
  const int local = 0;
  for (const std::uint64_t part :
       {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(place)),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local)),
        static_cast<std::uint64_t>(std::time(nullptr)), static_cast<std::uint64_t>(std::clock())}) {
    // Scrambling the state before each part goes in keeps equal parts from cancelling out.
    state_ = SplitMix(state_) ^ part;
  }
}

std::uint64_t KeySource::Next() { return SplitMix(state_); }

}  // namespace nimbra
