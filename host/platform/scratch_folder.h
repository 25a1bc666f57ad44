// A fresh, empty folder of the caller's own under the system's temporary
// folder, for the host's tests and the validator's scratch host folders.
#pragma once

#include <filesystem>
#include <string>

namespace host::platform {

// "<base>/<prefix><unique part>", the base the system's temporary folder
// unless given; throws std::runtime_error when no folder can be made.
std::filesystem::path MakeScratchFolder(const std::string& prefix, const std::filesystem::path& base = {});

// A temporary folder in memory where the system has one (/dev/shm), else
// the system's temporary folder: where file work is timed against memory,
// not against a disk other jobs are writing to.
std::filesystem::path MemoryTemporaryFolder();

}  // namespace host::platform
