// How far a sweep has got, on standard error: a bar redrawn in place on a
// terminal, a line per finished run elsewhere (a log, a pipe), or nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace simhost::sweep {

enum class ProgressStyle { kBar, kLines, kNone };

class Progress {
 public:
  Progress(std::FILE* out, ProgressStyle style, std::size_t total);
  // A run ended with `status`.
  void Done(const std::string& name, int status);
  // Draws the bar again, its rate and time left as of now.
  void Redraw();
  bool IsBar() const { return style_ == ProgressStyle::kBar; }
  // Ends the bar's line.
  void Finish();

  // The bar's text, for a given elapsed time: "[#####.....]  6/12  1.5 runs/s  4 s left".
  static std::string BarText(std::size_t done, std::size_t total, double seconds);

 private:
  std::FILE* out_;
  ProgressStyle style_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace simhost::sweep
