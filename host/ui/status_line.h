// The one-line status text: shown for a number of seconds of simulated time.
#pragma once

#include <string>

namespace host::ui {

class StatusLine {
 public:
  void Show(std::string text, int seconds) {
    text_ = std::move(text);
    remainingSeconds_ = seconds;
  }
  void Advance(double seconds) {
    remainingSeconds_ -= seconds;
    if (remainingSeconds_ <= 0.0) text_.clear();
  }
  // Empty when nothing is shown.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  double remainingSeconds_ = 0.0;
};

}  // namespace host::ui
