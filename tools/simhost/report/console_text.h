// Texts from scenarios and plug-ins as the terminal may show them: control
// characters (an escape sequence could clear the screen or retitle the
// window) come out escaped, as \n, \t, \e or \xNN.
#pragma once

#include <string>
#include <string_view>

namespace simhost::report {

std::string ConsoleText(std::string_view text);

}  // namespace simhost::report
