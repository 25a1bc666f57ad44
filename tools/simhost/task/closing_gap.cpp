/*
 * Answers how near a track's early fixes come to its late ones. The constructor fills a table of
 * least gaps between blocks of fixes, AtLeast reads a lower bound straight from it, and Exact
 * corrects a table entry with searches through the cap tree for the fixes at the edges. The fixes
 * and the tree are held by view and reference, so both must outlive this object.
 */
#include "tools/simhost/task/closing_gap.h"

#include <algorithm>
#include <limits>

namespace simhost::task {
namespace {

// Blocks in the table at most: its size is their square.
constexpr std::size_t kTableBlocks = 512;
constexpr double kFar = std::numeric_limits<double>::infinity();

}  // namespace

// The finest level that fits the table is taken: 1000 fixes are kept as 500 blocks of two.
ClosingGap::ClosingGap(std::span<const Unit> fixes, const CapTree& tree) : fixes_(fixes), tree_(tree) {
  while (tree.Blocks(level_) > kTableBlocks) ++level_;
  blocks_ = tree.Blocks(level_);
  table_.assign(blocks_ * blocks_, Pair{});
  // The gap from blocks <= a to blocks >= b is the least of that from
  // blocks <= a - 1, that to blocks >= b + 1, and that between a and b.
  for (std::size_t a = 0; a < blocks_; ++a) {
    // b runs downwards because the entry for b + 1 must be ready first, as must the row for a - 1.
    // Entries with a >= b are never filled or read.
    for (std::size_t b = blocks_; b-- > a + 1;) {
      Pair gap{kFar, 0, 0};
      if (a > 0 && table_[(a - 1) * blocks_ + b].radians < gap.radians) gap = table_[(a - 1) * blocks_ + b];
      if (b + 1 < blocks_ && table_[a * blocks_ + b + 1].radians < gap.radians) gap = table_[a * blocks_ + b + 1];
      // The fixes are compared pair by pair only if the caps allow a smaller gap than the
      // neighbours gave.
      if (tree.Nearest(level_, a, level_, b) < gap.radians) {
        double chord = kFar;
        std::size_t start = 0, finish = 0;
        for (std::size_t i = tree.First(level_, a); i < tree.End(level_, a); ++i) {
          for (std::size_t j = tree.First(level_, b); j < tree.End(level_, b); ++j) {
            const double c = Chord(fixes[i], fixes[j]);
            if (c < chord) chord = c, start = i, finish = j;
          }
        }
        if (AngleOfChord(chord) < gap.radians) gap = Pair{AngleOfChord(chord), start, finish};
      }
      table_[a * blocks_ + b] = gap;
    }
  }
}

// Rounding out to whole blocks only adds choices, so the gap can only shrink. With blocks of two,
// last 4 and first 9 read the gap from fixes up to 5 to fixes from 8. Within one block nothing is
// known, hence 0.
double ClosingGap::AtLeast(std::size_t last, std::size_t first) const {
  const std::size_t a = last >> level_, b = first >> level_;
  return a < b ? table_[a * blocks_ + b].radians : 0.0;
}

void ClosingGap::Nearest(const Unit& p, std::size_t lo, std::size_t hi, int level, std::size_t block, Pair& best,
                         std::size_t self, bool selfIsStart) const {
  const std::size_t first = tree_.First(level, block), end = tree_.End(level, block);
  if (end <= lo || first >= hi) return;
  const Cap& cap = tree_.At(level, block);
  // No fix in this cap can beat the best, which carries over from earlier calls and so prunes
  // later ones.
  if (Radians(p, fixes_[cap.centre]) * (1.0 - 1e-12) - cap.radius >= best.radians) return;
  if (level == 0) {
    const double radians = Radians(p, fixes_[first]);
    if (radians < best.radians) best = selfIsStart ? Pair{radians, self, first} : Pair{radians, first, self};
    return;
  }
  const std::size_t halves[2] = {2 * block, 2 * block + 1};
  // The half with the nearer centre goes first, to tighten `best` before the other is tried; a
  // block cut by the track's end may lack a second half.
  const bool secondFirst =
      2 * block + 1 < tree_.Blocks(level - 1) &&
      Radians(p, tree_.Centre(level - 1, halves[1])) < Radians(p, tree_.Centre(level - 1, halves[0]));
  for (int k = 0; k < 2; ++k) {
    const std::size_t half = halves[secondFirst ? 1 - k : k];
    if (half < tree_.Blocks(level - 1)) Nearest(p, lo, hi, level - 1, half, best, self, selfIsStart);
  }
}

ClosingGap::Pair ClosingGap::Exact(std::size_t last, std::size_t first) const {
  if (last >= first) return {0.0, first, first};
  // Between the blocks wholly before `last`'s and those wholly after
  // `first`'s, from the table; then the fixes of those two blocks against
  // the other side.
  const std::size_t a = last >> level_, b = first >> level_;
  Pair best{kFar, 0, 0};
  // With blocks of two, last 5 and first 8 take starts 0 to 3 and finishes from 10 here; the loops
  // add starts 4 and 5 against every finish, then finishes 8 and 9 against starts 0 to 3.
  if (a > 0 && b + 1 < blocks_) best = table_[(a - 1) * blocks_ + b + 1];
  const int top = tree_.TopLevel();
  for (std::size_t i = tree_.First(level_, a); i <= last; ++i)
    Nearest(fixes_[i], first, fixes_.size(), top, 0, best, i, true);
  for (std::size_t j = first; j < tree_.End(level_, b); ++j)
    Nearest(fixes_[j], 0, tree_.First(level_, a), top, 0, best, j, false);
  return best;
}

}  // namespace simhost::task
