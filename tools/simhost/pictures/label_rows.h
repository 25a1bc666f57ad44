// Labels along a line, each given the first row where it clears the labels
// already there, so that none is drawn over another.
#pragma once

#include <optional>
#include <vector>

namespace simhost::pictures {

// The pixels a label covers along the line.
struct LabelSpan {
  double from = 0.0;
  double to = 0.0;
};

class LabelRows {
 public:
  // `gap`: the least room between two labels of a row; `maxRows`: how many
  // rows there may be.
  LabelRows(double gap, int maxRows) : gap_(gap), maxRows_(maxRows) {}

  // The row the label goes in, or none when every row is taken there.
  std::optional<int> Place(const LabelSpan& span);
  int RowsUsed() const { return static_cast<int>(rowEnds_.size()); }

 private:
  double gap_;
  int maxRows_;
  // The right end of each row's labels: a label further right clears them all.
  std::vector<double> rowEnds_;
};

}  // namespace simhost::pictures
