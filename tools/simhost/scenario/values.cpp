/*
 * Typed access to parsed TOML values for the table readers. Each reader checks a value's kind,
 * then its range or characters, and hands back a plain C++ value or a reference into the parsed
 * tree. Lookups go through Find, Need adds the error for a missing key, and Join builds the dotted
 * name that messages show. A mistake in the scenario ends in Fail, which throws ScenarioError, so
 * code after a failed check does not run.
 */
#include "tools/simhost/scenario/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

#include "tools/simhost/scenario/scenario_file.h"

namespace simhost::scenario::reading {
namespace {

// The reader converts a float's text through a stream that keeps 0 when it
// runs out of memory; a zero whose own text says otherwise is that.
void CheckZero(const Value& value) {
  const toml::source_location where = value.location();
  // Columns count from 1. In "x = 0.0" the value has column 5 and region 3, and 4 + 3 just fits
  // the 7 characters. If the position does not fit the line, there is no text to compare and the
  // zero stands.
  if (where.column() == 0 || where.column() - 1 + where.region() > where.line_str().size()) return;
  std::string text = where.line_str().substr(where.column() - 1, where.region());
  // TOML allows underscores between digits but strtod stops at one: 0.0_1 would read as 0.0 and
  // pass for a true zero.
  std::erase(text, '_');
  if (std::strtod(text.c_str(), nullptr) != 0.0) throw std::bad_alloc();
}

}  // namespace

// "file:line: key: problem", the form compilers use, so editors can jump to it.
[[noreturn]] void Fail(const Value& at, std::string_view key, std::string_view problem) {
  const toml::source_location where = at.location();
  std::ostringstream text;
  text << where.file_name() << ':' << where.line() << ": " << key << ": " << problem;
  throw ScenarioError(text.str());
}

// The value must already be known to be a table. The pointer leads into the parsed tree and is
// good only as long as that tree.
const Value* Find(const Value& table, const char* key) {
  const auto& entries = table.as_table();
  const auto it = entries.find(key);
  return it == entries.end() ? nullptr : &it->second;
}

const Value& Need(const Value& table, const char* key, std::string_view where) {
  const Value* value = Find(table, key);
  // A missing key has no line of its own, so the error points at the table that lacks it.
  if (value == nullptr) Fail(table, where.empty() ? "scenario" : where, std::string("missing key \"") + key + "\"");
  return *value;
}

// "task.start" and "zone" give "task.start.zone"; a key of the root table gets no leading dot.
std::string Join(std::string_view where, const char* key) {
  return where.empty() ? std::string(key) : std::string(where) + "." + key;
}

void OnlyKeys(const Value& table, std::string_view where, std::initializer_list<std::string_view> allowed) {
  if (!table.is_table()) Fail(table, where, "expected a table");
  for (const auto& [key, value] : table.as_table()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || key == a;
    if (!known) Fail(value, Join(where, key.c_str()), "unknown key");
  }
}

double Number(const Value& value, std::string_view key, double low, double high) {
  double number = 0.0;
  if (value.is_integer()) {
    number = static_cast<double>(value.as_integer());
  } else if (value.is_floating()) {
    number = value.as_floating();
    // Checked before the range, so that a lack of memory is not reported as a number out of range.
    if (number == 0.0) CheckZero(value);
  } else {
    Fail(value, key, "expected a number");
  }
  // TOML can spell nan and inf. A nan compares false with both bounds, so without isfinite it
  // would pass.
  if (!std::isfinite(number) || number < low || number > high) {
    std::ostringstream text;
    text << "expected a number from " << low << " to " << high;
    Fail(value, key, text.str());
  }
  return number;
}

double NumberAt(const Value& table, const char* key, std::string_view where, double low, double high) {
  return Number(Need(table, key, where), Join(where, key), low, high);
}

// The fallback is returned as it is, without a range check; a key that is present but wrong is
// still an error.
double NumberOr(const Value& table, const char* key, std::string_view where, double low, double high, double fallback) {
  const Value* value = Find(table, key);
  return value == nullptr ? fallback : Number(*value, Join(where, key), low, high);
}

std::int64_t Integer(const Value& value, std::string_view key, std::int64_t low, std::int64_t high) {
  // A float is refused even when it is whole, such as 3.0.
  if (!value.is_integer()) Fail(value, key, "expected a whole number");
  const std::int64_t number = value.as_integer();
  if (number < low || number > high) {
    Fail(value, key, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return number;
}

std::int32_t Int32(const Value& value, std::string_view key) {
  return static_cast<std::int32_t>(
      Integer(value, key, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Where char is signed, the bytes of a UTF-8 letter such as é are negative and would count as
// below 0x20 without the cast.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// A text that becomes a name, a key, a command or a label: no control
// character, which a file name would be cut at (NUL) or a terminal obey.
void CheckPlain(const Value& at, std::string_view key, std::string_view text) {
  const auto bad = std::find_if(text.begin(), text.end(), IsControl);
  if (bad == text.end()) return;
  char code[8];
  // An escape character gives "U+001B", which with its terminator takes 7 of the 8 bytes.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(*bad)));
  Fail(at, key, std::string("holds the control character ") + code + "; names and labels may not");
}

// The text of a file written into the host folder: any text at all.
const std::string& Content(const Value& value, std::string_view key) {
  if (!value.is_string()) Fail(value, key, "expected a text");
  return value.as_string().str;
}

const std::string& Text(const Value& value, std::string_view key) {
  const std::string& text = Content(value, key);
  CheckPlain(value, key, text);
  return text;
}

bool Flag(const Value& value, std::string_view key) {
  if (!value.is_boolean()) Fail(value, key, "expected true or false");
  return value.as_boolean();
}

// A size of 0 means any length, the empty array included, so a caller that needs an item checks
// for it itself.
const toml::array& Array(const Value& value, std::string_view key, std::size_t size) {
  if (!value.is_array() || (size != 0 && value.as_array().size() != size)) {
    Fail(value, key, size == 0 ? "expected an array" : "expected an array of " + std::to_string(size));
  }
  return value.as_array();
}

frame::Position PositionIn(const Value& table, std::string_view where) {
  // Braces evaluate in order, so when several coordinates are wrong x is reported before y, and y
  // before altitude.
  return {NumberAt(table, "x", where, -kHuge, kHuge), NumberAt(table, "y", where, -kHuge, kHuge),
          NumberAt(table, "altitude", where, -kHuge, kHuge)};
}

}  // namespace simhost::scenario::reading
