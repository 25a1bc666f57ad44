// Nimbra.xml with a setting written into it: the element its key path names
// gets the value, found as nimbra finds it; the rest of the text is kept as
// it was. An element the file lacks is added at the end of its container.
#pragma once

#include <string>
#include <string_view>

namespace simhost::settings {

// `path` as nimbra looks it up: "PARAMS:WEATHER:SURFACE_TEMP", containers
// first, the leaf element last.
std::string WithWeatherSetting(std::string_view text, std::string_view path, std::string_view value);

}  // namespace simhost::settings
