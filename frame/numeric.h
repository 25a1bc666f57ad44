// Conversions the plug-ins share.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace frame {

// Truncates toward zero to a 32-bit integer. Values beyond the range saturate
// and NaN gives 0, where a bare cast would be undefined.
inline std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace frame
