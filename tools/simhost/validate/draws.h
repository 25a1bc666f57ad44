// The storm's choices, read from a byte string: a seed's generator stream,
// or bytes a fuzzer or a kept input gives. Past the end of given bytes every
// byte reads zero, which the storm takes as ordinary frames and no events, so
// what the input started still has frames to run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace simhost::validate {

class Draws {
 public:
  explicit Draws(std::uint32_t seed) : state_(seed) {}
  explicit Draws(std::string bytes) : bytes_(std::move(bytes)), given_(true) {}

  std::uint8_t Byte() {
    if (given_) return position_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[position_++]) : 0;
    if (left_ == 0) {
      word_ = Splitmix();
      left_ = 8;
    }
    const auto byte = static_cast<std::uint8_t>(word_);
    word_ >>= 8;
    --left_;
    return byte;
  }
  // One byte below 257, two below 65537, four above: short inputs say a lot.
  std::uint32_t Below(std::uint32_t n) {
    const int bytes = n <= 256 ? 1 : n <= 65536 ? 2 : 4;
    return Bits(bytes) % n;
  }
  bool Chance(double p) { return Unit() < p; }
  double Unit() { return static_cast<double>(Bits(4)) / 4294967296.0; }
  double Uniform(double low, double high) { return low + (high - low) * Unit(); }
  std::int32_t AnyInt() { return static_cast<std::int32_t>(Bits(4)); }
  std::uint32_t AnyWord() { return Bits(4); }
  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& from) {
    return from[Below(N)];
  }
  // All given bytes read (never, for a seed's stream).
  bool Exhausted() const { return given_ && position_ >= bytes_.size(); }

 private:
  std::uint32_t Bits(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return value;
  }
  std::uint64_t Splitmix() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  std::uint64_t state_ = 0;
  std::uint64_t word_ = 0;
  int left_ = 0;
  std::string bytes_;
  std::size_t position_ = 0;
  bool given_ = false;
};

}  // namespace simhost::validate
