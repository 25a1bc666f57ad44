// The few platform services the plug-ins use: calendar time for seeding, the
// pseudo-random generator, and files named by a path relative to the host's
// folder (the working directory).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace frame {

// Whole seconds of calendar time.
std::uint32_t CalendarSeconds();

// Linear congruential generator: state = state * 214013 + 2531011 modulo
// 2^32; each draw yields bits 16 to 30 of the new state (0 to 32767).
class Random {
 public:
  void Seed(std::uint32_t seed) { state_ = seed; }
  int Draw() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }
  std::uint32_t State() const { return state_; }

 private:
  std::uint32_t state_ = 1;
};

// The one generator of this library.
Random& PluginRandom();

// Host paths separate folders with '\' (a '/' is taken too, and empty
// components are skipped); a component that does not exist under its exact
// name matches an existing entry whose name differs only in ASCII case. The
// result separates folders with '/'.
std::string ResolveHostPath(std::string_view hostPath);

// fopen and remove on a resolved host path. OpenHostFile returns null and
// DeleteHostFile false when the platform refuses.
std::FILE* OpenHostFile(std::string_view hostPath, const char* mode);
bool DeleteHostFile(std::string_view hostPath);

}  // namespace frame
