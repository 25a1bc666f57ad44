// Texts from scenarios and plug-ins as the terminal may show them: control
// characters (an escape sequence could clear the screen or retitle the
// window) come out escaped, as \n, \t, \e or \xNN.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace simhost::report {

std::string ConsoleText(std::string_view text);

// The same into `buffer` (at least 4 characters), for the lines printed as
// the flight goes: no allocation, NUL-terminated, cut short with "..." when
// it does not fit. With `indent` at 0 or more, a newline starts a new line
// that many spaces in, so a text of several lines stays clear of the time
// column; a negative `indent` escapes newlines as \n. Returns the buffer.
const char* ConsoleText(std::string_view text, int indent, std::span<char> buffer);

}  // namespace simhost::report
