// Numbers read from a settings value text the way a formatted stream read in
// the classic locale takes them: leading white space skipped, then the
// longest prefix that forms a number; the rest of the text is ignored.
#pragma once

#include <cstdint>
#include <string_view>

namespace nimbra {

// An optional sign ('+' or '-') and decimal digits. Stores the value and
// returns true; returns false and leaves `out` alone when no number starts
// the text or it does not fit 32 bits.
bool ReadInteger(std::string_view text, std::int32_t& out);

// An optional sign, decimal digits with an optional '.', and an optional
// exponent ('e' or 'E', optional sign, digits). Stores the value and returns
// true; returns false and leaves `out` alone when no number starts the text
// or its magnitude exceeds the largest double.
//
// What this takes and refuses, against a stream read of a double with
// libstdc++ (`std::istringstream >> double`):
// - "inf", "nan" and "infinity" are no number, as for the stream;
// - "0x10" reads 0: the 'x' ends the number, as for the stream;
// - "1e", "1e+" and "1ex" read 1, the longest prefix that is a number; the
//   stream fails there and stores 0;
// - a number too small for a double (1e-400) reads 0 with its sign, as the
//   stream gives;
// - a number too large (1e400) leaves `out` alone; the stream stores the
//   largest double.
bool ReadReal(std::string_view text, double& out);

}  // namespace nimbra
