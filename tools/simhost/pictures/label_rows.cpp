/*
 * Puts each label in the first row with room; only a row's last end is kept, so labels should come
 * from left to right.
 */
#include "tools/simhost/pictures/label_rows.h"

#include <cstddef>

namespace simhost::pictures {

std::optional<int> LabelRows::Place(const LabelSpan& span) {
  for (std::size_t row = 0; row < rowEnds_.size(); ++row) {
    if (rowEnds_[row] + gap_ <= span.from) {
      rowEnds_[row] = span.to;
      return static_cast<int>(row);
    }
  }
  // A refused label changes nothing, so later ones may still fit.
  if (static_cast<int>(rowEnds_.size()) >= maxRows_) return std::nullopt;
  rowEnds_.push_back(span.to);
  return static_cast<int>(rowEnds_.size()) - 1;
}

}  // namespace simhost::pictures
