#include "nimbra/tag_index.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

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
    // Near misses are read a character at a time: a text full of slashes
    // would otherwise cost a library call for each.
    for (const std::size_t stop = std::min(end, p + 64); ++p < stop;) {
      if (text[p] == '/' && text[p - 1] == '<') return p - 1;
    }
  }
  return kNpos;
}

std::uint64_t PieceKey(const HashKey& key, std::string_view piece) { return SipHash(key, piece); }

std::uint64_t PairKey(const HashKey& key, std::uint64_t first, std::uint64_t rest) {
  return SipHash(key, (first << 32) | rest);
}

std::size_t Spread(std::uint64_t key, std::size_t mask) { return static_cast<std::size_t>(key) & mask; }

std::uint32_t TagOf(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

}  // namespace

void TagIndex::Build(std::string_view text, std::size_t forwardBudget) {
  text_ = text;
  indexed_ = false;
  budget_ = forwardBudget * text.size();
}

std::size_t TagIndex::FindClosingTag(std::string_view name, std::size_t from, std::size_t end) {
  if (!indexed_) {
    const std::size_t found = Forward(name, from, end);
    if (found != kUnsure) return found;
    Index();
  }
  return Indexed(name, from, end);
}

std::size_t TagIndex::Forward(std::string_view name, std::size_t from, std::size_t end) {
  const std::size_t length = name.size() + 3;
  if (end < from + length) return kNpos;
  // Candidates are found by the name's first character (the '>' for an
  // empty name), rarer in most texts than the '<' of every tag. Each costs
  // the budget the text skipped to reach it and the name's length, so that
  // the searches stay linear whatever the text and the names.
  const char* text = text_.data();
  const char key = name.empty() ? '>' : name.front();
  const std::size_t last = end - length;  // where the last match could start
  std::size_t budget = budget_;
  for (std::size_t at = from;;) {
    const std::size_t left = last - at + 1;
    const std::size_t look = std::min(left, budget);
    const void* hit = look == 0 ? nullptr : std::memchr(text + at + 2, key, look);
    if (hit == nullptr) {
      budget_ = look == left ? budget - look : 0;
      return look == left ? kNpos : kUnsure;
    }
    const auto start = static_cast<std::size_t>(static_cast<const char*>(hit) - text) - 2;
    const std::size_t cost = start - at + 1 + name.size() + kCandidateCost;
    if (cost > budget) break;
    budget -= cost;
    if (text[start] == '<' && text[start + 1] == '/' && text_.compare(start + 2, name.size(), name) == 0 &&
        text[start + 2 + name.size()] == '>') {
      budget_ = budget;
      return start;
    }
    if (start == last) {
      budget_ = budget;
      return kNpos;
    }
    at = start + 1;
  }
  budget_ = 0;
  return kUnsure;
}

void TagIndex::Index() {
  indexed_ = true;
  const std::string_view text = text_;
  named_.clear();

  // First where the closing tags are: every "</" that a '>' follows, and
  // for each such '>' where its "</" end in that list.
  std::vector<std::size_t> run;
  std::vector<std::pair<std::size_t, std::size_t>> groups;  // (end in run, the '>')
  for (std::size_t at = 0;;) {
    const std::size_t opening = FindOpening(text, at, text.size());
    if (opening == kNpos) break;
    const std::size_t end = text.find('>', opening + 2);
    if (end == kNpos) break;  // and no later "</" has a '>' either
    for (std::size_t s = opening; s != kNpos; s = FindOpening(text, s + 2, end)) run.push_back(s);
    groups.emplace_back(run.size(), end);
    at = end + 1;
  }
  // Then their names. The tables grow with the names that differ, so that
  // a document of few names, however long, searches a table in the cache.
  keys_ = KeySource(this);
  pieces_ = Table{std::vector<Slot>(64), 0, {}, false};
  pairs_ = Table{std::vector<Slot>(64), 0, {}, true};
  NewSeed(pieces_);
  NewSeed(pairs_);
  std::vector<std::uint32_t> ids;  // of each closing tag's name, in the order named
  std::vector<std::size_t> starts;
  ids.reserve(run.size());
  starts.reserve(run.size());
  std::size_t groupStart = 0;
  for (const auto& [groupEnd, end] : groups) {
    // The shortest name first, each longer one a piece and the one after it.
    std::size_t last = run[groupEnd - 1];
    std::uint32_t id = AddPiece(text.substr(last + 2, end - last - 2));
    ids.push_back(id);
    starts.push_back(last);
    for (std::size_t i = groupEnd - 1; i-- > groupStart;) {
      const std::uint32_t piece = AddPiece(text.substr(run[i] + 2, run[i + 1] - run[i] - 2));
      id = AddPair(piece, id);
      ids.push_back(id);
      starts.push_back(run[i]);
    }
    groupStart = groupEnd;
  }

  // Grouped by id, keeping text order within each group: one '>' gives each
  // of its names once, and the '>'s were taken in text order.
  first_.assign(named_.size() + 1, 0);
  for (const std::uint32_t id : ids) ++first_[id + 1];
  for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
  std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
  next_ = fill;
  positions_.resize(ids.size());
  for (std::size_t k = 0; k < ids.size(); ++k) positions_[fill[ids[k]]++] = starts[k];
}

std::size_t TagIndex::Indexed(std::string_view name, std::size_t from, std::size_t end) {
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
  // Searches of one name mostly come in text order: the one after the last
  // found is tried before searching the whole group.
  const auto group = positions_.begin();
  const auto begin = group + first_[id];
  const auto stop = group + first_[id + 1];
  auto found = group + next_[id];
  if (found == stop || *found < from || (found != begin && *(found - 1) >= from)) {
    found = std::lower_bound(begin, stop, from);
  }
  if (found == stop) return kNpos;
  next_[id] = static_cast<std::uint32_t>(found - group + 1);
  if (*found + name.size() + 3 > end) return kNpos;
  return *found;
}

template <typename Equal>
std::size_t TagIndex::Probe(const Table& table, std::uint64_t key, Equal equal) const {
  const std::size_t mask = table.slots.size() - 1;
  const std::uint32_t tag = TagOf(key);
  std::size_t i = Spread(key, mask);
  for (std::size_t probes = 0; probes < kMaxProbe; ++probes, i = (i + 1) & mask) {
    const Slot& slot = table.slots[i];
    if (slot.id == kNone || (slot.tag == tag && equal(slot.id))) return i;
  }
  return kNpos;
}

std::uint64_t TagIndex::KeyOf(const Table& table, const Named& named) const {
  return table.ofPairs ? PairKey(table.seed, named.first, named.second)
                       : PieceKey(table.seed, text_.substr(named.first, named.second));
}

void TagIndex::NewSeed(Table& table) { table.seed = keys_.NextKey(); }

template <typename Equal>
std::uint32_t TagIndex::Add(Table& table, Named named, Equal equal) {
  for (;;) {
    const std::uint64_t key = KeyOf(table, named);
    const std::size_t i = Probe(table, key, equal);
    if (i == kNpos) {
      Rebuild(table, false);
      continue;
    }
    if (table.slots[i].id != kNone) return table.slots[i].id;
    const auto id = static_cast<std::uint32_t>(named_.size());
    named.key = key;
    named_.push_back(named);
    table.slots[i] = Slot{TagOf(key), id};
    if (++table.used * 2 > table.slots.size()) Rebuild(table, true);
    return id;
  }
}

void TagIndex::Rebuild(Table& table, bool grow) {
  const std::vector<Slot> old = std::move(table.slots);
  std::size_t size = grow ? old.size() * 2 : old.size();
  for (std::size_t attempt = grow ? 0 : 1;; ++attempt) {
    if (attempt > 0) {
      NewSeed(table);
      // A key that fails again and again is the table's fullness, not bad
      // luck: every few keys it grows.
      if (attempt % 4 == 0) size *= 2;
      for (const Slot& s : old) {
        if (s.id != kNone) named_[s.id].key = KeyOf(table, named_[s.id]);
      }
    }
    table.slots.assign(size, Slot{});
    const std::size_t mask = size - 1;
    bool placed = true;
    for (const Slot& s : old) {
      if (s.id == kNone) continue;
      const std::uint64_t key = named_[s.id].key;
      std::size_t i = Spread(key, mask);
      std::size_t probes = 0;
      for (; table.slots[i].id != kNone && probes < kMaxProbe; ++probes) i = (i + 1) & mask;
      if (probes == kMaxProbe) {
        placed = false;
        break;
      }
      table.slots[i] = Slot{TagOf(key), s.id};
    }
    if (placed) return;
  }
}

bool TagIndex::Same(std::uint32_t id, std::string_view piece) const {
  // Pieces are short: compared in place, not by a library call.
  const Named& n = named_[id];
  return n.second == piece.size() && std::equal(piece.begin(), piece.end(), text_.begin() + n.first);
}

std::uint32_t TagIndex::AddPiece(std::string_view piece) {
  return Add(pieces_, Named{static_cast<std::size_t>(piece.data() - text_.data()), piece.size()},
             [&](std::uint32_t id) { return Same(id, piece); });
}

std::uint32_t TagIndex::PieceId(std::string_view piece) const {
  if (pieces_.slots.empty()) return kNone;
  const std::size_t i =
      Probe(pieces_, PieceKey(pieces_.seed, piece), [&](std::uint32_t id) { return Same(id, piece); });
  return i == kNpos ? kNone : pieces_.slots[i].id;
}

std::uint32_t TagIndex::AddPair(std::uint32_t first, std::uint32_t rest) {
  return Add(pairs_, Named{first, rest},
             [&](std::uint32_t id) { return named_[id].first == first && named_[id].second == rest; });
}

std::uint32_t TagIndex::PairId(std::uint32_t first, std::uint32_t rest) const {
  if (pairs_.slots.empty()) return kNone;
  const auto equal = [&](std::uint32_t id) { return named_[id].first == first && named_[id].second == rest; };
  const std::size_t i = Probe(pairs_, PairKey(pairs_.seed, first, rest), equal);
  return i == kNpos ? kNone : pairs_.slots[i].id;
}

}  // namespace nimbra
