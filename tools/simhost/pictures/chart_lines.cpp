#include "tools/simhost/pictures/chart_lines.h"

namespace simhost::pictures {

std::vector<std::vector<SvgPoint>> ChartLines(const std::vector<record::FrameSample>& samples, Pick pick,
                                              const TimeAxis& time, const ChartPanel& panel) {
  std::vector<std::vector<SvgPoint>> lines;
  // The column's first, lowest, highest and last points, and which of the
  // lowest and highest came first.
  struct Column {
    long index = 0;
    SvgPoint first, low, high, last;
    bool lowFirst = true;
  };
  std::optional<Column> column;
  std::vector<SvgPoint>* line = nullptr;
  const auto add = [&](const SvgPoint& p) {
    if (line->empty() || line->back().x != p.x || line->back().y != p.y) line->push_back(p);
  };
  const auto flush = [&] {
    if (!column) return;
    add(column->first);
    add(column->lowFirst ? column->low : column->high);
    add(column->lowFirst ? column->high : column->low);
    add(column->last);
    column.reset();
  };
  for (const record::FrameSample& s : samples) {
    const std::optional<double> v = pick(s);
    if (!v || !Usable(*v) || !Usable(s.simSeconds)) {
      flush();
      line = nullptr;
      continue;
    }
    const SvgPoint p{time.X(s.simSeconds), panel.Y(*v)};
    const long index = std::lround(std::floor(p.x));
    if (column && column->index != index) flush();
    if (line == nullptr) line = &lines.emplace_back();
    if (!column) {
      column = Column{index, p, p, p, p, true};
      continue;
    }
    // Screen y grows downwards: the lowest value has the largest y.
    if (p.y > column->low.y) {
      column->low = p;
      column->lowFirst = false;  // the highest so far came before it
    } else if (p.y < column->high.y) {
      column->high = p;
      column->lowFirst = true;
    }
    column->last = p;
  }
  flush();
  return lines;
}

}  // namespace simhost::pictures
