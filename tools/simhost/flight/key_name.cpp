/*
 * Builds the shown name of a key from its code and modifier bits, in a fixed array returned by
 * value so callers need no storage of their own.
 */
#include "tools/simhost/flight/key_name.h"

#include <cstdio>

namespace simhost::flight {
namespace {

constexpr std::int32_t kShift = 1, kCtrl = 2, kAlt = 4;

const char* Named(std::int32_t key) {
  switch (key) {
    case 8:
      return "Backspace";
    case 9:
      return "Tab";
    case 13:
      return "Enter";
    case 27:
      return "Esc";
    case 32:
      return "Space";
    default:
      return nullptr;
  }
}

}  // namespace

std::array<char, 48> KeyName(std::int32_t key, std::int32_t modifiers) {
  std::array<char, 48> text{};
  // Codes 1 to 26 stand for Ctrl+A to Ctrl+Z, but Named goes first, so 9 is "Tab" and not Ctrl+I.
  // Code 14 becomes 'A' + 14 - 1, which is 'N', and gets "Ctrl+" even when the Ctrl bit is clear.
  const bool controlLetter = key >= 1 && key <= 26 && Named(key) == nullptr;
  const bool printable = key > 32 && key < 127;
  if ((modifiers & ~(kShift | kCtrl | kAlt)) != 0 || (!controlLetter && !printable && Named(key) == nullptr)) {
    std::snprintf(text.data(), text.size(), "key %d with modifiers %d", int(key), int(modifiers));
    return text;
  }
  char base[2] = {static_cast<char>(controlLetter ? 'A' + key - 1 : key), '\0'};
  const bool ctrl = controlLetter || (modifiers & kCtrl) != 0;
  std::snprintf(text.data(), text.size(), "%s%s%s%s", ctrl ? "Ctrl+" : "", (modifiers & kAlt) != 0 ? "Alt+" : "",
                (modifiers & kShift) != 0 ? "Shift+" : "", Named(key) != nullptr ? Named(key) : base);
  return text;
}

}  // namespace simhost::flight
