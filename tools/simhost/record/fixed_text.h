// A number in fixed notation with a given count of decimals, exactly as
// std::to_chars(first, last, value, std::chars_format::fixed, decimals) writes
// it, for the trace's cells: every frame writes some 25 of them, and the
// general conversion spends most of the trace's time on them.
#pragma once

namespace simhost::record {

// The largest count of decimals FixedText takes, and the magnitude below which
// it takes a value; others are the caller's to convert.
inline constexpr int kFixedTextMostDecimals = 6;
inline constexpr double kFixedTextBelow = 1e12;
inline constexpr int kFixedTextRoom = 32;

// Writes `value` rounded to `decimals` places (to the nearest, ties to even,
// from its exact binary value) at `out`, a '-' first when its sign bit is set;
// at most 22 characters, but `out` must have room for kFixedTextRoom: it
// copies digits in fixed lengths, past the number's end. Null, having written nothing, for a value that is not
// finite, whose magnitude reaches kFixedTextBelow, or for decimals outside
// [0, kFixedTextMostDecimals].
char* FixedText(char* out, double value, int decimals);

}  // namespace simhost::record
