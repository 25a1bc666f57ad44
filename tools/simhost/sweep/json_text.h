// The sweep's JSON, read and written without the JSON library's values:
// taking one of those apart allocates, where running out of memory can only
// end the process, and building one from a brace list ends it at once. The
// tree here is plain standard containers, so a failed allocation unwinds as
// everywhere else, and a hostile file's nesting is refused before it is read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost::sweep {

struct JsonNode {
  enum class Kind { kNull, kBool, kInteger, kFloat, kString, kArray, kObject } kind = Kind::kNull;
  bool flag = false;
  std::int64_t integer = 0;       // a whole number that fits
  double number = 0.0;            // every number, as a double
  std::string text;               // a string, or a number's digits as the file has them
  std::vector<std::string> keys;  // an object's, beside its values in `items`
  std::vector<JsonNode> items;    // an array's elements, or an object's values

  // An object's value of `key` (the last, when it is given twice), or null.
  const JsonNode* Find(std::string_view key) const;
};

// The deepest nesting of arrays and objects, brackets inside strings not
// counted; 0 for a bare value. One pass, before anything is built.
int JsonDepth(std::string_view text);

// The tree of `text`, nested at most `depth` deep; nullopt and what is wrong
// in `problem` for a text that is not such JSON.
std::optional<JsonNode> ReadJson(std::string_view text, int depth, std::string& problem);

// `text` as a JSON string, quotes included; a byte that is not UTF-8 becomes U+FFFD.
std::string JsonQuoted(std::string_view text);

}  // namespace simhost::sweep
