#include "tools/simhost/scenario/shape_check.h"

#include <string>
#include <vector>

#include "host/files/input_file.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace simhost::scenario {
namespace {

// The TOML reader descends once per level of a key, a table header, an array
// or an inline table, so a hostile file could exhaust its stack. It is also
// slow: about 200 ms a megabyte on comments alone, some microseconds for each
// name or value, and the square of the count on the items of one array or
// inline table. Each bound below lies far beyond any real scenario (the
// shipped one is 3 KiB: 94 lines, 16 headers, 47 keys); the worst text they
// let through reads in a few tenths of a second. All are checked here, in one pass
// before the reader sees the text; strings and comments are skipped, so
// brackets, dots and '=' in them do not count.
constexpr int kMaxDepth = 32;
constexpr int kMaxHeaders = 1000;
constexpr int kMaxNames = 5000;    // every part of a key or table header
constexpr int kMaxValues = 10000;  // arrays, inline tables and array items
constexpr int kMaxItems = 1000;    // in one array
constexpr int kMaxEntries = 100;   // in one inline table, ten times as slow
constexpr std::size_t kMaxLineLength = 64 * 1024;
constexpr std::size_t kMaxBytes = 256 * 1024;

class ShapeCheck {
 public:
  ShapeCheck(std::string_view text, const std::filesystem::path& file) : text_(text), file_(file) {}

  void Run() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '\n') {
        NewLine();
        if (open_.empty()) state_ = State::kLineStart;
      } else if (c == '#') {
        while (i_ + 1 < text_.size() && text_[i_ + 1] != '\n') ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
      } else if ((c == ']' || c == '}') && !open_.empty()) {
        open_.pop_back();
        state_ = State::kValue;
      } else if (state_ == State::kLineStart && c == '[') {
        Header();
      } else if (c == '[' || c == '{') {  // also where a key belongs: the reader may still descend
        Item();
        CountValue();
        const int depth = ValueDepth() + 1;
        if (depth > kMaxDepth) Refuse("keys, tables and arrays nested deeper than " + Count(kMaxDepth) + " levels");
        open_.push_back({c == '{', depth, depth, 0, true});
        if (c == '{') state_ = State::kKey;
      } else if (state_ == State::kLineStart || state_ == State::kKey) {
        Key();
      } else if (c == '"' || c == '\'') {
        Item();
        SkipString();
      } else if (c == ',' && !open_.empty()) {
        open_.back().awaitingItem = true;
        if (open_.back().table) state_ = State::kKey;
      } else {
        Item();
      }
      ++i_;
      CheckLength();
    }
  }

 private:
  enum class State { kLineStart, kKey, kValue };
  struct Open {
    bool table;      // an inline table, else an array
    int depth;       // its own level
    int valueDepth;  // the level of the value being read in it
    int items;
    bool awaitingItem;
  };

  [[noreturn]] void Refuse(const std::string& what) const {
    throw ScenarioError(file_.string() + ":" + std::to_string(line_) + ": " + what);
  }
  static std::string Count(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
  }

  int ValueDepth() const { return open_.empty() ? keyDepth_ : open_.back().valueDepth; }

  void CheckLength() const {
    if (i_ - lineStart_ > kMaxLineLength) Refuse("a line longer than " + Count(kMaxLineLength) + " characters");
    if (i_ > kMaxBytes) Refuse("a scenario longer than " + host::files::SizeInWords(kMaxBytes));
  }

  void NewLine() {
    ++line_;
    lineStart_ = i_ + 1;
  }

  // The first character of an array item opens it; an inline table's items are its keys.
  void Item() {
    if (open_.empty() || open_.back().table || !open_.back().awaitingItem) return;
    open_.back().awaitingItem = false;
    if (++open_.back().items > kMaxItems) Refuse("an array of more than " + Count(kMaxItems) + " items");
    CountValue();
  }

  void CountValue() {
    if (++values_ > kMaxValues) Refuse("more than " + Count(kMaxValues) + " arrays, inline tables and array items");
  }

  void CountName() {
    if (++names_ > kMaxNames) Refuse("more than " + Count(kMaxNames) + " names in keys and table headers");
  }

  // From the character at i_ to its closing quote; i_ is left on the last character read.
  void SkipString() {
    const char quote = text_[i_];
    const bool multiline = text_.substr(i_, 3) == std::string(3, quote);
    const bool escapes = quote == '"';
    i_ += multiline ? 3 : 1;
    for (; i_ < text_.size(); ++i_) {
      CheckLength();
      if (text_[i_] == '\n') {
        if (!multiline) {  // an unterminated string: the reader reports it
          --i_;
          return;
        }
        NewLine();
      } else if (escapes && text_[i_] == '\\') {
        if (i_ + 1 < text_.size() && text_[i_ + 1] == '\n') {
          ++i_;
          NewLine();
        } else {
          ++i_;
        }
      } else if (text_[i_] == quote && (!multiline || text_.substr(i_, 3) == std::string(3, quote))) {
        if (multiline) i_ += 2;
        return;
      }
    }
  }

  // Dotted parts up to the first character not of the key, which is left at i_;
  // quoted parts are one part whatever they hold.
  int Parts(int base, std::string_view end) {
    int parts = 1;
    CountName();
    for (; i_ < text_.size() && end.find(text_[i_]) == std::string_view::npos; ++i_) {
      CheckLength();
      const char c = text_[i_];
      if (c == '\n') return parts;
      if (c == '"' || c == '\'') {
        SkipString();
      } else if (c == '.') {
        if (++parts > kMaxDepth) Refuse("a key or table header of more than " + Count(kMaxDepth) + " parts");
        CountName();
        if (base + parts > kMaxDepth)
          Refuse("keys, tables and arrays nested deeper than " + Count(kMaxDepth) + " levels");
      }
    }
    return parts;
  }

  void Header() {
    if (++headers_ > kMaxHeaders) Refuse("more than " + Count(kMaxHeaders) + " table headers");
    i_ += text_.substr(i_, 2) == "[[" ? 2 : 1;
    headerDepth_ = Parts(0, "]");
    state_ = State::kValue;
    if (i_ < text_.size() && text_[i_] == '\n') --i_;  // the main loop counts the line
  }

  void Key() {
    Open* table = open_.empty() ? nullptr : &open_.back();
    if (table != nullptr && ++table->items > kMaxEntries) {
      Refuse("an inline table of more than " + Count(kMaxEntries) + " items");
    }
    // x = { a.b = 1 } is as deep as x.a.b = 1.
    const int base = table == nullptr ? headerDepth_ : table->depth - 1;
    const int depth = base + Parts(base, "=[{");
    if (depth > kMaxDepth) Refuse("keys, tables and arrays nested deeper than " + Count(kMaxDepth) + " levels");
    if (table == nullptr) {
      keyDepth_ = depth;
    } else {
      table->valueDepth = depth;
    }
    state_ = State::kValue;
    if (i_ < text_.size() && text_[i_] != '=') --i_;  // the main loop reads what ended the key
  }

  std::string_view text_;
  const std::filesystem::path& file_;
  std::size_t i_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  State state_ = State::kLineStart;
  std::vector<Open> open_;  // at most kMaxDepth deep
  int headerDepth_ = 0;     // parts of the last table header
  int keyDepth_ = 0;        // the level of the value of the last key outside any array or inline table
  int headers_ = 0;
  int names_ = 0;
  int values_ = 0;
};

}  // namespace

void CheckShape(std::string_view text, const std::filesystem::path& file) { ShapeCheck(text, file).Run(); }

}  // namespace simhost::scenario
