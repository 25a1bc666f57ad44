// Every closing tag of a settings document, found in one pass over the text,
// so that the first "</name>" after a position is found without reading the
// text in between. Nested elements would otherwise have their content read
// again for every element that encloses them. Until the forward searches
// have read a few times the text's length, a closing tag is found by
// reading forwards, and a document whose closing tags are all found so is
// never indexed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "nimbra/keyed_hash.h"

namespace nimbra {

class TagIndex {
 public:
  // The text is read forwards for the name until the searches have read
  // this many times its length in all; only then is it indexed.
  static constexpr std::size_t kForwardBudget = 2;

  TagIndex() = default;
  explicit TagIndex(std::string_view text) { Build(text); }

  // Takes `text`, which must outlive the index; the first search that has
  // spent the forward budget indexes it, allocating in proportion to the
  // number of closing tags.
  void Build(std::string_view text, std::size_t forwardBudget = kForwardBudget);
  std::string_view Text() const { return text_; }

  // Where the first "</name>" of the text starts among those that start at
  // or after `from` and end at or before `end` (offsets into the text); npos
  // when there is none. `name` holds no '>'.
  std::size_t FindClosingTag(std::string_view name, std::size_t from, std::size_t end);

 private:
  // A closing tag's name holds no '>', so every "</" belongs to the first
  // '>' after it, and the names ending at one '>' are the text after each
  // "</" before it. Each name is split at its own "</" into pieces: a piece
  // is a stretch of text between two "</" (or up to the '>'), hashed once,
  // and a name is its first piece paired with the name that follows it. So
  // a run like "</</</...>" costs its length, not its length squared.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // What a candidate for a forward match costs the budget besides the text
  // read to reach it and its name: a call to find the next.
  static constexpr std::size_t kCandidateCost = 16;
  // Forward's answer when its budget ran out before it could tell.
  static constexpr std::size_t kUnsure = std::string_view::npos - 1;

  std::size_t Forward(std::string_view name, std::size_t from, std::size_t end);
  void Index();
  std::size_t Indexed(std::string_view name, std::size_t from, std::size_t end);

  // A hash table of ids: 8 bytes a slot, so that it stays in the cache. A
  // slot's id leads to what it stands for, to tell equal keys apart. Keys
  // are keyed hashes drawn afresh for each text, and no key is placed more
  // than kMaxProbe slots from its own: a table that cannot place one is made
  // again under another key, so no text can choose names that crowd a
  // table, and a search reads a bounded stretch of it.
  static constexpr std::size_t kMaxProbe = 48;
  struct Slot {
    std::uint32_t tag = 0;  // the key's high bits
    std::uint32_t id = kNone;
  };
  struct Table {
    std::vector<Slot> slots;
    std::size_t used = 0;
    HashKey seed;
    bool ofPairs = false;
  };
  // A piece's text, or a pair's ids, and its key.
  struct Named {
    std::size_t first = 0;
    std::size_t second = 0;
    std::uint64_t key = 0;
  };

  std::uint64_t KeyOf(const Table& table, const Named& named) const;
  std::uint32_t AddPiece(std::string_view piece);
  std::uint32_t PieceId(std::string_view piece) const;
  std::uint32_t AddPair(std::uint32_t first, std::uint32_t rest);
  std::uint32_t PairId(std::uint32_t first, std::uint32_t rest) const;
  bool Same(std::uint32_t id, std::string_view piece) const;
  // The slot of the key's entry or the free one it would take; npos when
  // neither lies within kMaxProbe of its own.
  template <typename Equal>
  std::size_t Probe(const Table& table, std::uint64_t key, Equal equal) const;
  template <typename Equal>
  std::uint32_t Add(Table& table, Named named, Equal equal);
  // Every entry placed again, under a fresh key (and in twice the slots
  // when `grow`); until all fit, the key is drawn again.
  void Rebuild(Table& table, bool grow);
  void NewSeed(Table& table);

  std::string_view text_;
  bool indexed_ = false;
  std::size_t budget_ = 0;   // bytes the forward searches may still read
  KeySource keys_{nullptr};  // where the tables' keys come from, started afresh for each text
  Table pieces_;
  Table pairs_;
  std::vector<Named> named_;  // by id
  // Closing-tag starts grouped by the id of their name, each group in text
  // order: the group of id i is positions_[first_[i], first_[i + 1]).
  std::vector<std::uint32_t> first_;
  std::vector<std::size_t> positions_;
  std::vector<std::uint32_t> next_;  // by id: in positions_, the one after the last found
};

}  // namespace nimbra
