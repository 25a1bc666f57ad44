// Whether a text is UTF-8, as a TOML file must be: the TOML reader walks off
// the end of its buffer when it reports a bad byte in a literal string, so
// the scenario reader refuses such a text before the TOML reader sees it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace simhost::scenario {

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and code points above U+10FFFF are
// not), or nullopt when the whole text is UTF-8.
std::optional<std::size_t> FirstNonUtf8Byte(std::string_view text);

}  // namespace simhost::scenario
