/*
 * Counts finished runs and turns the count and the time since construction into a bar or lines.
 * The bar is redrawn by returning to the start of its line, both when a run ends and between runs,
 * so other output to the same terminal would break into it until Finish ends the line.
 */
#include "tools/simhost/sweep/progress.h"

#include <cmath>

namespace simhost::sweep {
namespace {

constexpr std::size_t kBarWidth = 30;

std::string Duration(double seconds) {
  // Rounded before the unit is chosen, so 59.6 reads "1 min 0 s" and not "60 s".
  const long s = std::lround(seconds);
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

}  // namespace

Progress::Progress(std::FILE* out, ProgressStyle style, std::size_t total) : out_(out), style_(style), total_(total) {
  if (style_ == ProgressStyle::kBar) {
    std::fprintf(out_, "\r%s", BarText(0, total_, 0.0).c_str());
    std::fflush(out_);
  }
}

std::string Progress::BarText(std::size_t done, std::size_t total, double seconds) {
  // Whole division rounds down, so the bar is full only once every run is done: 6 of 12 fills 15
  // of 30. A total of zero is shown full, which avoids dividing by it.
  const std::size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
  std::string text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                     std::to_string(done) + "/" + std::to_string(total);
  // Without a finished run or any elapsed time there is no rate to divide by.
  if (done == 0 || seconds <= 0.0) return text;
  const double rate = static_cast<double>(done) / seconds;
  char figures[64];
  std::snprintf(figures, sizeof figures, "  %.2f runs/s", rate);
  text += figures;
  // The time left assumes the average rate so far: 6 of 12 in 4 s is 1.5 runs/s, so the other 6
  // need 4 s.
  text += done < total ? "  " + Duration(static_cast<double>(total - done) / rate) + " left" : "  done";
  return text;
}

void Progress::Done(const std::string& name, int status) {
  // Counted first, so the text drawn below includes this run.
  ++done_;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  switch (style_) {
    case ProgressStyle::kBar:
      // Spaces after the text clear what a longer one before left.
      std::fprintf(out_, "\r%s    ", BarText(done_, total_, seconds).c_str());
      break;
    case ProgressStyle::kLines:
      std::fprintf(out_, "run %s: exit %d (%zu/%zu)\n", name.c_str(), status, done_, total_);
      break;
    case ProgressStyle::kNone:
      return;
  }
  std::fflush(out_);
}

// The count stays as it is while the time grows, so the rate shown sinks until the next run ends.
void Progress::Redraw() {
  if (style_ != ProgressStyle::kBar) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::fprintf(out_, "\r%s    ", BarText(done_, total_, seconds).c_str());
  std::fflush(out_);
}

void Progress::Finish() {
  if (style_ == ProgressStyle::kBar) std::fputc('\n', out_);
}

}  // namespace simhost::sweep
