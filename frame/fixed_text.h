// Texts with two decimals, written as std::snprintf writes them but without
// its cost: the tow readout and the thermal text are formatted every frame,
// and printf's exact decimal expansion was most of their plug-ins' frames.
#pragma once

#include <cstddef>

namespace frame {

// Appends into a fixed buffer as std::snprintf does: what does not fit is
// cut, the text always ends in a zero byte (unless the size is 0), and
// Length() is the length the whole text would have had.
class FixedText {
 public:
  FixedText(char* out, std::size_t size);
  FixedText& Text(const char* text);
  // `value` as "%0*.2f" with `width` (0: as "%.2f"), in the default
  // rounding mode.
  FixedText& Hundredths(double value, int width);
  int Length() const { return static_cast<int>(length_); }

 private:
  void Append(const char* text, std::size_t count);
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

}  // namespace frame
