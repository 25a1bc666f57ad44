/*
 * Hashes the process id, an address and the clock into 64 bits and keeps their hexadecimal text in
 * a function-local static, which C++ initialises once even when threads race to it.
 */
#include "tools/simhost/output/run_id.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>

namespace simhost::output {
namespace {

// Each step can be undone, so two different inputs never give the same output.
std::uint64_t Mixed(std::uint64_t x) {  // splitmix64's finaliser
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::string Made() {
#ifdef _WIN32
  const auto process = static_cast<std::uint64_t>(::_getpid());
#else
  const auto process = static_cast<std::uint64_t>(::getpid());
#endif
  static const int here = 0;
  const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const std::uint64_t id =
      Mixed(now ^ Mixed(process << 32 ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&here))));
  std::string text(16, '0');
  // The highest four bits come first: i = 0 shifts by 60, i = 15 by 0.
  for (int i = 0; i < 16; ++i) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[(id >> (60 - 4 * i)) & 15];
  return text;
}

}  // namespace

const std::string& RunId() {
  static const std::string id = Made();
  return id;
}

}  // namespace simhost::output
