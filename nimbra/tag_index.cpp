#include "nimbra/tag_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace nimbra {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

// The first "</" starting in [from, end - 1).
std::size_t FindOpening(std::string_view text, std::size_t from, std::size_t end) {
  for (std::size_t p = from + 1; p < end;) {
    const void* slash = std::memchr(text.data() + p, '/', end - p);
    if (slash == nullptr) return kNpos;
    p = static_cast<std::size_t>(static_cast<const char*>(slash) - text.data());
    if (text[p - 1] == '<') return p - 1;
    ++p;
  }
  return kNpos;
}

std::size_t Spread(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

void TagIndex::Build(std::string_view text) {
  text_ = text;
  pieces_.assign(64, Slot{});
  piecesUsed_ = 0;
  pairs_.assign(64, Slot{});
  pairsUsed_ = 0;
  ids_ = 0;

  std::vector<std::uint32_t> ids;  // of each closing tag's name, in the order found
  std::vector<std::size_t> starts;
  std::vector<std::size_t> run;  // the "</" before one '>'
  for (std::size_t at = 0;;) {
    const std::size_t opening = FindOpening(text, at, text.size());
    if (opening == kNpos) break;
    const std::size_t end = text.find('>', opening + 2);
    if (end == kNpos) break;  // and no later "</" has a '>' either
    run.clear();
    for (std::size_t s = opening; s != kNpos; s = FindOpening(text, s + 2, end)) run.push_back(s);
    // The shortest name first, each longer one a piece and the one after it.
    std::size_t last = run.back();
    std::uint32_t id = AddPiece(text.substr(last + 2, end - last - 2));
    ids.push_back(id);
    starts.push_back(last);
    for (std::size_t i = run.size() - 1; i-- > 0;) {
      const std::uint32_t piece = AddPiece(text.substr(run[i] + 2, run[i + 1] - run[i] - 2));
      id = AddPair(piece, id);
      ids.push_back(id);
      starts.push_back(run[i]);
    }
    at = end + 1;
  }

  // Grouped by id, keeping text order within each group: one '>' gives each
  // of its names once, and the '>'s were taken in text order.
  first_.assign(std::size_t(ids_) + 1, 0);
  for (const std::uint32_t id : ids) ++first_[id + 1];
  for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
  std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
  positions_.resize(ids.size());
  for (std::size_t k = 0; k < ids.size(); ++k) positions_[fill[ids[k]]++] = starts[k];
}

std::size_t TagIndex::FindClosingTag(std::string_view name, std::size_t from, std::size_t end) const {
  if (positions_.empty()) return kNpos;
  // The name's pieces from the last to the first, as the pass paired them.
  std::size_t cut = name.rfind("</");
  std::uint32_t id = PieceId(name.substr(cut == kNpos ? 0 : cut + 2));
  while (id != kNone && cut != kNpos) {
    const std::size_t pieceEnd = cut;
    cut = pieceEnd < 2 ? kNpos : name.rfind("</", pieceEnd - 2);
    const std::size_t pieceStart = cut == kNpos ? 0 : cut + 2;
    const std::uint32_t piece = PieceId(name.substr(pieceStart, pieceEnd - pieceStart));
    id = piece == kNone ? kNone : PairId(piece, id);
  }
  if (id == kNone) return kNpos;
  const auto group = positions_.begin();
  const auto found = std::lower_bound(group + first_[id], group + first_[id + 1], from);
  if (found == group + first_[id + 1] || *found + name.size() + 3 > end) return kNpos;
  return *found;
}

std::size_t TagIndex::Probe(const std::vector<Slot>& table, std::uint64_t key, std::string_view piece,
                            bool isPiece) const {
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = Spread(key, mask);; i = (i + 1) & mask) {
    const Slot& slot = table[i];
    if (slot.id == kNone) return i;
    if (slot.key != key) continue;
    if (!isPiece || (slot.length == piece.size() && text_.compare(slot.offset, slot.length, piece) == 0)) return i;
  }
}

void TagIndex::Grow(std::vector<Slot>& table, std::size_t& used) {
  ++used;
  if (used * 2 <= table.size()) return;
  std::vector<Slot> old(table.size() * 2);
  old.swap(table);
  const std::size_t mask = table.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == kNone) continue;
    std::size_t i = Spread(slot.key, mask);
    while (table[i].id != kNone) i = (i + 1) & mask;
    table[i] = slot;
  }
}

std::uint32_t TagIndex::AddPiece(std::string_view piece) {
  const std::uint64_t key = std::hash<std::string_view>{}(piece);
  const std::size_t i = Probe(pieces_, key, piece, true);
  if (pieces_[i].id != kNone) return pieces_[i].id;
  pieces_[i] = Slot{key, static_cast<std::size_t>(piece.data() - text_.data()), piece.size(), ids_++};
  const std::uint32_t id = pieces_[i].id;
  Grow(pieces_, piecesUsed_);
  return id;
}

std::uint32_t TagIndex::PieceId(std::string_view piece) const {
  if (pieces_.empty()) return kNone;
  return pieces_[Probe(pieces_, std::hash<std::string_view>{}(piece), piece, true)].id;
}

std::uint32_t TagIndex::AddPair(std::uint32_t first, std::uint32_t rest) {
  const std::uint64_t key = (std::uint64_t(first) << 32) | rest;
  const std::size_t i = Probe(pairs_, key, {}, false);
  if (pairs_[i].id != kNone) return pairs_[i].id;
  pairs_[i] = Slot{key, 0, 0, ids_++};
  const std::uint32_t id = pairs_[i].id;
  Grow(pairs_, pairsUsed_);
  return id;
}

std::uint32_t TagIndex::PairId(std::uint32_t first, std::uint32_t rest) const {
  if (pairs_.empty()) return kNone;
  return pairs_[Probe(pairs_, (std::uint64_t(first) << 32) | rest, {}, false)].id;
}

}  // namespace nimbra
