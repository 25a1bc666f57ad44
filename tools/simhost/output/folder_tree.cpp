/*
 * Lists, copies and removes folder trees. Copying and removing both recurse over EntriesOf, which
 * reads all of a folder's names and closes the listing before its caller changes anything there.
 * CopyTree throws and RemoveTree sets its error code; either stops at the first failure and leaves
 * what it has done so far.
 */
#include "tools/simhost/output/folder_tree.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#endif

#include <array>
#include <cerrno>
#include <fstream>
#include <string_view>

#include "tools/simhost/output/output_file.h"

namespace simhost::output {

namespace fs = std::filesystem;

#ifdef _WIN32
std::vector<fs::path> EntriesOf(const fs::path& folder, std::error_code& error) {
  error.clear();
  std::vector<fs::path> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
    return names;
  }
  struct Closer {
    HANDLE search;
    ~Closer() { ::FindClose(search); }
  } closer{search};
  // The search's opening call has already filled in the first entry, so it is handled before
  // asking for the next.
  do {
    const std::wstring_view name(found.cFileName);
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (::FindNextFileW(search, &found));
  if (const DWORD last = ::GetLastError(); last != ERROR_NO_MORE_FILES) {
    error = std::error_code(static_cast<int>(last), std::system_category());
  }
  return names;
}
#else
std::vector<fs::path> EntriesOf(const fs::path& folder, std::error_code& error) {
  error.clear();
  std::vector<fs::path> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    error = std::error_code(errno, std::generic_category());
    return names;
  }
  struct Closer {
    DIR* listing;
    ~Closer() { ::closedir(listing); }
  } closer{listing};
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared before the call
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // On a failure the names read so far are still returned, so callers test the error first.
  if (errno != 0) error = std::error_code(errno, std::generic_category());
  return names;
}
#endif

namespace {

// Through an output file of simhost's, so a failed write is said in its
// words and leaves nothing under the file's name.
void CopyFile(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) throw OutputError(from.string() + ": cannot be opened to copy");
  OutputFile out(to);
  std::array<char, 16 * 1024> block;
  while (in) {
    in.read(block.data(), block.size());
    // The last read is usually short: 20000 bytes go out as 16384 and then 3616.
    out.Stream().write(block.data(), in.gcount());
    out.Check();
  }
  if (in.bad()) throw OutputError(from.string() + ": cannot be read to copy");
  out.Commit();
}

}  // namespace

// `to` must already exist, as only the folders below it are created.
void CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code error;
  const std::vector<fs::path> names = EntriesOf(from, error);
  if (error) throw fs::filesystem_error("cannot list the folder", from, error);
  for (const fs::path& name : names) {
    const fs::path source = from / name, copy = to / name;
    const fs::file_status status = fs::status(source);
    if (fs::is_directory(status)) {
      fs::create_directory(copy);
      // A linked folder becomes an empty one: following it could loop for ever. A link to a
      // regular file is copied as the file's contents.
      if (!fs::is_symlink(fs::symlink_status(source))) CopyTree(source, copy);
    } else if (fs::is_regular_file(status)) {
      CopyFile(source, copy);
    }
  }
}

void RemoveTree(const fs::path& path, std::error_code& error) {
  // The status is the link's own, so a link is removed and its target left alone.
  const fs::file_status status = fs::symlink_status(path, error);
  // Tested before the error, since a path already gone counts as success.
  if (status.type() == fs::file_type::not_found) {
    error.clear();
    return;
  }
  if (error) return;
  if (fs::is_directory(status)) {
    const std::vector<fs::path> names = EntriesOf(path, error);
    if (error) return;
    for (const fs::path& name : names) {
      RemoveTree(path / name, error);
      if (error) return;
    }
  }
  fs::remove(path, error);
}

}  // namespace simhost::output
