/*
 * Turns a written duration into seconds in three steps: read the number, look up what follows it
 * as a unit, then replace the text with the plain product for the option to convert.
 */
#include "tools/simhost/command/duration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace simhost::command {

namespace {

struct Unit {
  std::string_view name;
  double seconds;
};
// A bare number leaves no unit text and so matches the first entry.
constexpr Unit kUnits[] = {{"", 1.0}, {"s", 1.0}, {"m", 60.0}, {"min", 60.0}, {"h", 3600.0}};

constexpr char kForms[] = "90s, 30min, 10m or 1h; a bare number is seconds";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

CLI::Validator Duration(double mostSeconds) {
  CLI::Validator duration(
      [mostSeconds](std::string& text) -> std::string {
        const std::string_view given = Trimmed(text);
        double number = 0.0;
        // Stops at the first character that is not part of the number: "30min" gives 30 and leaves
        // "min" for the unit.
        const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), number);
        const std::string_view unit =
            Trimmed(std::string_view(end, static_cast<std::size_t>(given.data() + given.size() - end)));
        const Unit* found = nullptr;
        for (const Unit& u : kUnits) {
          if (u.name == unit) found = &u;
        }
        // The finite test is needed because from_chars also reads "inf" and "nan".
        if (error != std::errc() || found == nullptr || !std::isfinite(number) || number < 0.0) {
          return "'" + text + "' is not a duration (" + kForms + ")";
        }
        const double seconds = number * found->seconds;
        if (seconds > mostSeconds) {
          char most[32];
          // Rounded down so that the message never offers more than the limit: 6e7 seconds are
          // 16666.67 hours, shown as 16666.
          std::snprintf(most, sizeof most, "%.0f", std::floor(mostSeconds / 3600.0));
          return "'" + text + "' is longer than simhost flies (at most " + most + "h)";
        }
        char plain[32];
        // Seventeen digits carry a double through text unchanged; 1.5h becomes 5400.
        std::snprintf(plain, sizeof plain, "%.17g", seconds);
        text = plain;
        return {};
      },
      "", "duration");
  return duration;
}

}  // namespace simhost::command
