/*
 * Treats the file's text as a flat list of items known by position alone: the text is cut at
 * blanks, changed as a list and joined again, one item a line. Settings work one after another on
 * the same list, so a later one for the same key wins. Before an item is written the list is
 * filled up to it from the shipped text, because a missing earlier item would shift the ones after
 * it.
 */
#include "tools/simhost/settings/thermal_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "tools/simhost/settings/keys.h"

namespace simhost::settings {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";
constexpr std::size_t kCountItem = 4;  // from 0: the count of marker names, which follow it

// The items as the host's stream services cut them: blank-separated, a text
// in double quotes one item; each kept as written, quotes and all.
std::vector<std::string> Items(std::string_view text) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    // A closing quote ends the item even with no blank after it, so "a"b gives two items. Without
    // a closing quote the item ends at the next blank, like a plain one.
    if (text[at] == '"') {
      const std::size_t close = text.find('"', at + 1);
      if (close != std::string_view::npos) end = close + 1;
    }
    items.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return items;
}

// Each missing item is taken from the same position in the shipped text: a list of two filled to
// four gains 5330 and 0.5. The shipped text has seven items, so `count` must not exceed seven.
void FillTo(std::vector<std::string>& items, std::size_t count) {
  const std::vector<std::string> shipped = Items(kShippedThermalText);
  while (items.size() < count) items.push_back(shipped[items.size()]);
}

// As thermara reads the count: a whole number, else none.
std::size_t NameCount(const std::vector<std::string>& items) {
  std::int32_t count = 0;
  const std::string& item = items[kCountItem];
  // from_chars accepts no leading plus sign, so it is stepped over here.
  const char* begin = item.data() + (item.starts_with('+') ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, item.data() + item.size(), count);
  // The whole item must be the number: 2.5 stops at the point and counts as no names.
  if (error != std::errc() || end != item.data() + item.size() || count < 0) return 0;
  // Capped at the items that follow the count, which keeps the caller's erase in range. The list
  // must already hold the count item, or the subtraction would wrap.
  return std::min<std::size_t>(static_cast<std::size_t>(count), items.size() - kCountItem - 1);
}

// The old count decides how many names go, so it is read before it is overwritten. Items after the
// counted names stay. A file of three items is filled to five, gaining the shipped count of 2 but
// no names; the cap then makes that 0 and nothing is erased.
void SetMarkers(std::vector<std::string>& items, const std::string& value) {
  FillTo(items, kCountItem + 1);
  const auto first = items.begin() + kCountItem + 1;
  items.erase(first, first + static_cast<std::ptrdiff_t>(NameCount(items)));
  const std::vector<std::string> names = Items(value);
  // The position is worked out anew, since the erase has invalidated `first`.
  items.insert(items.begin() + kCountItem + 1, names.begin(), names.end());
  items[kCountItem] = std::to_string(names.size());
}

}  // namespace

std::string WithThermalSettings(std::string_view text, std::span<const scenario::Setting> settings) {
  std::vector<std::string> items = Items(text);
  for (const scenario::Setting& setting : settings) {
    const Key* key = FindKey(setting.key);
    if (key == nullptr || key->thermalItem == 0) continue;
    if (key->kind == ValueKind::kNames) {
      SetMarkers(items, setting.value);
    } else {
      // `thermalItem` counts from 1, with 0 for a key that has no place in this file, so item 3 is
      // items[2].
      const auto item = static_cast<std::size_t>(key->thermalItem);
      FillTo(items, item);
      items[item - 1] = setting.value;
    }
  }
  std::string written;
  for (const std::string& item : items) written += item + '\n';
  return written;
}

}  // namespace simhost::settings
