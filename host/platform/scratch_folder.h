// A fresh, empty folder of the caller's own under the system's temporary
// folder, for the host's tests and the validator's scratch host folders.
#pragma once

#include <filesystem>
#include <string>

namespace host::platform {

// "<temporary folder>/<prefix><unique part>"; throws std::runtime_error when
// no folder can be made.
std::filesystem::path MakeScratchFolder(const std::string& prefix);

}  // namespace host::platform
