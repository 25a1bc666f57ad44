/*
 * Reads JSON text into a tree of JsonNode and writes strings back as JSON. ReadJson counts the
 * nesting first, then runs the library's event parser with Builder as its handler. Each value
 * event appends a node to the innermost open container, and a false return stops the parse. An
 * object's keys and items grow in step, which Find relies on to pair them by index.
 */
#include "tools/simhost/sweep/json_text.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "tools/simhost/scenario/utf8.h"

namespace simhost::sweep {
namespace {

using nlohmann::json;

// Builds the tree from the library's event parser, which keeps no values.
class Builder {
 public:
  explicit Builder(JsonNode& root) : root_(root) {}

  bool null() { return Add(JsonNode{}) != nullptr; }
  bool boolean(bool value) {
    JsonNode n;
    n.kind = JsonNode::Kind::kBool;
    n.flag = value;
    return Add(std::move(n)) != nullptr;
  }
  bool number_integer(json::number_integer_t value) {
    JsonNode n;
    n.kind = JsonNode::Kind::kInteger;
    n.integer = value;
    n.number = static_cast<double>(value);
    n.text = std::to_string(value);
    return Add(std::move(n)) != nullptr;
  }
  bool number_unsigned(json::number_unsigned_t value) {
    // Whole numbers above 9223372036854775807 do not fit `integer`, so they become kFloat: the
    // double may be rounded, but the text keeps every digit.
    if (value > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      JsonNode n;
      n.kind = JsonNode::Kind::kFloat;
      n.number = static_cast<double>(value);
      n.text = std::to_string(value);
      return Add(std::move(n)) != nullptr;
    }
    return number_integer(static_cast<json::number_integer_t>(value));
  }
  bool number_float(json::number_float_t value, const json::string_t& digits) {
    JsonNode n;
    n.kind = JsonNode::Kind::kFloat;
    n.number = value;
    n.text = digits;
    return Add(std::move(n)) != nullptr;
  }
  bool string(json::string_t& value) {
    JsonNode n;
    n.kind = JsonNode::Kind::kString;
    n.text = std::move(value);
    return Add(std::move(n)) != nullptr;
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(JsonNode::Kind::kObject); }
  bool key(json::string_t& key) {
    // Held until the value's event arrives. Add copies it when a nested object opens, before that
    // object's own keys overwrite it.
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(JsonNode::Kind::kArray); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    problem_ = e.what();
    return false;
  }

  const std::string& Problem() const { return problem_; }

 private:
  // The open containers hold pointers into their parents' items, which do
  // not grow while a child is open.
  JsonNode* Add(JsonNode&& node) {
    // With no container open, the value is the whole document.
    if (open_.empty()) {
      root_ = std::move(node);
      return &root_;
    }
    JsonNode& parent = *open_.back();
    if (parent.kind == JsonNode::Kind::kObject) parent.keys.push_back(key_);
    parent.items.push_back(std::move(node));
    return &parent.items.back();
  }
  bool Open(JsonNode::Kind kind) {
    JsonNode n;
    n.kind = kind;
    // The pointer kept is to the node as stored in the tree, not to the local one, so later
    // children land in the tree.
    open_.push_back(Add(std::move(n)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  JsonNode& root_;
  std::vector<JsonNode*> open_;
  std::string key_;
  std::string problem_;
};

void Escaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out += c;
    }
  }
}

}  // namespace

const JsonNode* JsonNode::Find(std::string_view key) const {
  // Going backwards makes the last duplicate win: {"a":1,"a":2} gives 2. Nodes other than objects
  // have no keys, so they give null.
  for (std::size_t i = keys.size(); i-- > 0;) {
    if (keys[i] == key) return &items[i];
  }
  return nullptr;
}

// For [[1],{}] the depth goes 1, 2, 1, 2, 1, 0 and the result is 2.
int JsonDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::optional<JsonNode> ReadJson(std::string_view text, int depth, std::string& problem) {
  // The limit itself is allowed: with a depth of 2, [[1]] passes and [[[1]]] is refused.
  if (JsonDepth(text) > depth) {
    problem = "nested deeper than " + std::to_string(depth) + " levels";
    return std::nullopt;
  }
  JsonNode root;
  Builder builder(root);
  if (!json::sax_parse(text, &builder)) {
    problem = builder.Problem().empty() ? "not JSON" : builder.Problem();
    return std::nullopt;
  }
  return root;
}

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const std::optional<std::size_t> bad = scenario::FirstNonUtf8Byte(text);
    Escaped(text.substr(0, bad.value_or(text.size())), out);
    if (!bad) break;
    out += "\\ufffd";
    text.remove_prefix(*bad + 1);
  }
  return out + "\"";
}

}  // namespace simhost::sweep
