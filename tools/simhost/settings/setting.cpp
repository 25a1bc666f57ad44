/*
 * Turns the text of a --set option into a checked setting, then applies settings to a scenario.
 * ParseSetting splits the text, looks up the key and has CheckedNumber or CheckedNames rewrite the
 * value in one plain form. ApplySettings relies on that form: it reads numbers back without
 * testing for errors and splits names at single spaces, so its settings should come from
 * ParseSetting. A refusal on either path is a SettingError that begins with the option as given.
 */
#include "tools/simhost/settings/setting.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "tools/simhost/settings/host_files.h"
#include "tools/simhost/settings/keys.h"

namespace simhost::settings {
namespace {

[[noreturn]] void Refuse(std::string_view given, std::string_view why) {
  throw SettingError("--set " + std::string(given) + ": " + std::string(why));
}

// Worded as the scenario reader words it.
std::string Range(const Key& key) {
  if (key.kind == ValueKind::kWhole) {
    // Cast to integers so that large bounds print in full: a stream would show 4294967295 as
    // 4.29497e+09.
    return "expected a whole number from " + std::to_string(static_cast<std::int64_t>(key.low)) + " to " +
           std::to_string(static_cast<std::int64_t>(key.high));
  }
  std::ostringstream text;
  text << "expected a number from " << key.low << " to " << key.high;
  return text.str();
}

// std::to_chars gives the fewest digits that read back as the same double, and 32 characters hold
// any of them.
std::string Shortest(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, error == std::errc() ? end : text);
}

// As the scenario reader takes a number: the whole value is the number, in
// the key's range, and refused in the reader's words.
std::string CheckedNumber(const Key& key, std::string_view value, std::string_view given) {
  // std::from_chars takes no leading plus sign, so it is stepped over here; a lone "+" then leaves
  // nothing to read and is refused.
  const char* begin = value.data() + (value.starts_with('+') ? 1 : 0);
  const char* end = value.data() + value.size();
  if (key.kind == ValueKind::kWhole) {
    std::int64_t whole = 0;
    const auto [stop, error] = std::from_chars(begin, end, whole);
    // A number too large for the type is let through here, since it is still a number, and is
    // refused below with the range.
    if (begin == end || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
      Refuse(given, "expected a whole number");
    }
    if (error != std::errc() || whole < key.low || whole > key.high) Refuse(given, Range(key));
    return std::to_string(whole);
  }
  double number = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  if (begin == end || stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
    Refuse(given, "expected a number");
  }
  // std::from_chars also reads "inf" and "nan", and a NaN passes both comparisons, so finiteness
  // is tested apart.
  if (error != std::errc() || !std::isfinite(number) || number < key.low || number > key.high) {
    Refuse(given, Range(key));
  }
  // Written afresh from the number, so "+0.150" becomes "0.15".
  return Shortest(number);
}

// thermara reads a name as one item of at most 62 characters; a name its
// markers refuse would only give no marker.
std::string CheckedNames(const Key& key, std::string_view value, std::string_view given) {
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t start = value.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    // The last name has no space after it; find then gives npos, which is cut to the size.
    const std::size_t stop = std::min(value.find(' ', start), value.size());
    names.push_back(value.substr(start, stop - start));
    at = stop;
  }
  // For names, `high` bounds how many there are, not a value.
  if (names.size() > key.high) Refuse(given, "more than " + Shortest(key.high) + " names");
  std::string written;
  for (std::string_view name : names) {
    if (name.size() > 62) Refuse(given, "a name longer than 62 characters");
    if (name.find_first_of("/\\:\"\t\r\n") != std::string_view::npos || name.find("..") != std::string_view::npos) {
      Refuse(given, "a name with '/', '\\', ':', '\"', \"..\" or a control character");
    }
    // Exactly one space between names and none at the ends, whatever was given: "a  b " becomes "a
    // b".
    if (!written.empty()) written += ' ';
    written += name;
  }
  return written;
}

}  // namespace

scenario::Setting ParseSetting(std::string_view text) {
  // Splits at the first '=', so a value may hold more of them.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) Refuse(text, "expected KEY=VALUE");
  const std::string_view name = text.substr(0, equals);
  const std::string_view value = text.substr(equals + 1);
  const Key* key = FindKey(name);
  if (key == nullptr) Refuse(text, "unknown key; the keys are " + KnownKeys());
  const std::string written =
      key->kind == ValueKind::kNames ? CheckedNames(*key, value, text) : CheckedNumber(*key, value, text);
  return {std::string(name), written};
}

namespace {

// A marker's model needs its file at the top of the host folder, there or
// among the scenario's own files.
void CheckModelFiles(const scenario::Setting& setting, const scenario::Scenario& scenario) {
  std::size_t at = 0;
  while (at < setting.value.size()) {
    const std::size_t end = std::min(setting.value.find(' ', at), setting.value.size());
    const std::string file = setting.value.substr(at, end - at) + ".boy";
    // Steps over the one space: for "a b" the names start at 0 and 2, and `at` then passes the
    // end. An empty value checks nothing.
    at = end + 1;
    std::error_code error;
    if (std::filesystem::exists(FileInHostFolder(scenario.hostFolder, file), error)) continue;
    const bool given = std::ranges::any_of(scenario.hostFiles, [&](const auto& entry) {
      // The whole relative path is compared, so a model in a subfolder of the scenario's files
      // does not count.
      return std::ranges::equal(entry.first.generic_string(), file,
                                [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    });
    if (!given) Refuse(setting.key + "=" + setting.value, "no model file " + file + " in the host folder");
  }
}

}  // namespace

void ApplySettings(std::span<const scenario::Setting> settings, scenario::Scenario& scenario) {
  // Applied in order, so a later setting of a field replaces an earlier one. If one is refused,
  // those before it have already changed the scenario.
  for (const scenario::Setting& setting : settings) {
    const Key* key = FindKey(setting.key);
    if (key != nullptr && key->kind == ValueKind::kNames) CheckModelFiles(setting, scenario);
    if (key != nullptr && key->intoScenario != nullptr) {
      double value = 0.0;
      std::from_chars(setting.value.data(), setting.value.data() + setting.value.size(), value);
      key->intoScenario(scenario, value);
    }
    // Kept for every key, the scenario's own too; WriteSettingsInto picks out the plug-ins' by
    // their keys.
    scenario.settings.push_back(setting);
  }
}

}  // namespace simhost::settings
