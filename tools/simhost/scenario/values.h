// Reading checked values out of a scenario's TOML: each refusal names the
// file, the line and the key, in the form compilers use. Shared by the
// scenario reader and the readers of its larger tables (the land, the task).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <toml.hpp>

#include "frame/records.h"

namespace simhost::scenario::reading {

using Value = toml::value;

inline constexpr double kHuge = 1e9;  // arc-seconds, feet: far beyond any world the host simulates

// Throws ScenarioError "file:line: key: problem".
[[noreturn]] void Fail(const Value& at, std::string_view key, std::string_view problem);
const Value* Find(const Value& table, const char* key);
const Value& Need(const Value& table, const char* key, std::string_view where);
std::string Join(std::string_view where, const char* key);
void OnlyKeys(const Value& table, std::string_view where, std::initializer_list<std::string_view> allowed);

double Number(const Value& value, std::string_view key, double low, double high);
double NumberAt(const Value& table, const char* key, std::string_view where, double low, double high);
double NumberOr(const Value& table, const char* key, std::string_view where, double low, double high, double fallback);
std::int64_t Integer(const Value& value, std::string_view key, std::int64_t low, std::int64_t high);
std::int32_t Int32(const Value& value, std::string_view key);

bool IsControl(char c);
void CheckPlain(const Value& at, std::string_view key, std::string_view text);
const std::string& Content(const Value& value, std::string_view key);
const std::string& Text(const Value& value, std::string_view key);
bool Flag(const Value& value, std::string_view key);
const toml::array& Array(const Value& value, std::string_view key, std::size_t size);

frame::Position PositionIn(const Value& table, std::string_view where);

}  // namespace simhost::scenario::reading
