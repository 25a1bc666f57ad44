// Every closing tag of a settings document, found in one pass over the text,
// so that the first "</name>" after a position is found without reading the
// text in between. Nested elements would otherwise have their content read
// again for every element that encloses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nimbra {

class TagIndex {
 public:
  TagIndex() = default;
  explicit TagIndex(std::string_view text) { Build(text); }

  // Indexes `text`, which must outlive the index. Allocates in proportion to
  // the number of closing tags.
  void Build(std::string_view text);
  std::string_view Text() const { return text_; }

  // Where the first "</name>" of the text starts among those that start at
  // or after `from` and end at or before `end` (offsets into the text); npos
  // when there is none. `name` holds no '>'.
  std::size_t FindClosingTag(std::string_view name, std::size_t from, std::size_t end) const;

 private:
  // A closing tag's name holds no '>', so every "</" belongs to the first
  // '>' after it, and the names ending at one '>' are the text after each
  // "</" before it. Each name is split at its own "</" into pieces: a piece
  // is a stretch of text between two "</" (or up to the '>'), hashed once,
  // and a name is its first piece paired with the name that follows it. So
  // a run like "</</</...>" costs its length, not its length squared.
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  struct Slot {
    std::uint64_t key = 0;  // a piece's hash, or a pair of ids
    std::size_t offset = 0;  // a piece's text
    std::size_t length = 0;
    std::uint32_t id = kNone;
  };

  std::uint32_t AddPiece(std::string_view piece);
  std::uint32_t PieceId(std::string_view piece) const;
  std::uint32_t AddPair(std::uint32_t first, std::uint32_t rest);
  std::uint32_t PairId(std::uint32_t first, std::uint32_t rest) const;
  std::size_t Probe(const std::vector<Slot>& table, std::uint64_t key, std::string_view piece, bool isPiece) const;
  void Grow(std::vector<Slot>& table, std::size_t& used);

  std::string_view text_;
  std::vector<Slot> pieces_;
  std::size_t piecesUsed_ = 0;
  std::vector<Slot> pairs_;
  std::size_t pairsUsed_ = 0;
  std::uint32_t ids_ = 0;
  // Closing-tag starts grouped by the id of their name, each group in text
  // order: the group of id i is positions_[first_[i], first_[i + 1]).
  std::vector<std::uint32_t> first_;
  std::vector<std::size_t> positions_;
};

}  // namespace nimbra
