// Whether a file the scenario writes into the host folder's copy replaces
// one the folder ships. A path that names none is most often a typo, which
// would add a stray file while the shipped one is read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace simhost::scenario {

// Null when `relative` names a file of `hostFolder` as spelt; else what is
// wrong, with the names the folder holds where the path parts from them.
std::optional<std::string> NotShipped(const std::filesystem::path& hostFolder, const std::filesystem::path& relative);

// Null when `relative` names nothing in `hostFolder`, ignoring case as the plug-ins do.
std::optional<std::string> AlreadyShipped(const std::filesystem::path& hostFolder,
                                          const std::filesystem::path& relative);

}  // namespace simhost::scenario
