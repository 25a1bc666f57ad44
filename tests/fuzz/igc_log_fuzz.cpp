/*
 * Hands libFuzzer's bytes to IgcLog and aborts when the answer is not empty.
 */
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/entries.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return StopOnProblem(fuzz_entry::IgcLog({reinterpret_cast<const char*>(data), size}));
}
