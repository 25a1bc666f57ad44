// The page's template, style and script, built into simhost from
// page/replay.html, replay.css and the script joined from page/script/.
#pragma once

#include <string_view>

namespace simhost::replay {

std::string_view PageTemplate();
std::string_view PageStyle();
std::string_view PageScript();

}  // namespace simhost::replay
