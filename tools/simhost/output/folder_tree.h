// Copying and removing a tree of folders, listing each folder with the
// system's own calls: the C++ library's directory iterators end the process
// (std::terminate) when they run out of memory, where these throw
// std::bad_alloc like everything else.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace simhost::output {

// The names in `folder`, without "." and "..", in the system's order.
std::vector<std::filesystem::path> EntriesOf(const std::filesystem::path& folder, std::error_code& error);

// Copies the folders and regular files below `from` into `to`, which exists;
// a link to a folder becomes an empty folder. Each file is written as an
// output file (OutputFile). Throws std::filesystem::filesystem_error, and
// OutputError for a file that cannot be read or written.
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes `path` and, if it is a folder (not a link to one), all below it;
// nothing there is no error.
void RemoveTree(const std::filesystem::path& path, std::error_code& error);

}  // namespace simhost::output
