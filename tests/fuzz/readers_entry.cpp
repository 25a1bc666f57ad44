/*
 * Feeds raw input to three parsers and checks what they return against simple promises, giving
 * back a message for the first one broken. Input that a definition parser rejects counts as a good
 * outcome, so the checks apply to accepted results.
 */
#include <cstdint>

#include "host/files/object_definition.h"
#include "host/ui/window_definition.h"
#include "nimbra/settings_document.h"
#include "tests/fuzz/entries.h"

namespace fuzz_entry {

std::string SettingsDocument(std::string_view input) {
  static constexpr std::string_view kKeys[] = {
      "PARAMS:TIME_HOUR",
      "PARAMS:WEATHER:VISIBILITY",
      "PARAMS:WEATHER:ALTIMETER",
      "PARAMS:WEATHER:SURFACE_TEMP",
      "PARAMS:WEATHER:DEW_POINT_TEMP",
      "PARAMS:WEATHER:LAYER_ACTIVE",
      "PARAMS:WEATHER:LAYER_TYPE",
      "PARAMS:WEATHER:LAYER_ALT",
      "PARAMS:WEATHER:LAYER_HEIGHT",
      "PARAMS:WEATHER:WIND_FLUCTUATES",
      "PARAMS:METEO_TIMER_SEC",
  };
  nimbra::SettingsDocument document;
  // The lookups run whatever the text was, so a malformed document must still answer them.
  document.LoadText(std::string(input));
  for (std::string_view key : kKeys) {
    std::int32_t integer = 0;
    double real = 0.0;
    // The fallbacks differ from the starting zeros, so a lookup that leaves its output untouched
    // is noticed.
    const bool foundInteger = document.GetInteger(key, integer, 7);
    const bool foundReal = document.GetReal(key, real, 7.5);
    // Both lookups must agree on whether a key exists, even when its text is not a number.
    if (foundInteger != foundReal) return std::string(key) + " found by one lookup only";
    if (!foundInteger && (integer != 7 || real != 7.5)) return std::string(key) + " missing without its fallback";
  }
  return {};
}

std::string ObjectDefinition(std::string_view input) {
  const auto definition = host::files::ParseObjectDefinition(input);
  if (definition && (definition->blocks < 1)) return "a definition without a block";
  return {};
}

std::string WindowDefinition(std::string_view input) {
  const auto window = host::ui::ParseWindowDefinition(input);
  if (!window) return {};
  // These limits hold for whatever the parser accepts, so code using a window can count on them.
  if (window->controls.size() > host::ui::kMaxWindowControls) return "more controls than a window takes";
  if (window->width < 1 || window->width > host::ui::kMaxWindowExtent || window->height < 1 ||
      window->height > host::ui::kMaxWindowExtent)
    return "a window size out of range";
  return {};
}

}  // namespace fuzz_entry
