/*
 * Makes scratch folders under names not yet in use and picks where temporary files go. Windows
 * tries numbered names built from the process id; elsewhere mkdtemp chooses the unique part.
 */
#include "host/platform/scratch_folder.h"

#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace host::platform {

std::filesystem::path MakeScratchFolder(const std::string& prefix, const std::filesystem::path& given) {
  const std::filesystem::path base = given.empty() ? std::filesystem::temp_directory_path() : given;
#ifdef _WIN32
  const std::string stem = prefix + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned n = 0; n < 100000; ++n) {
    std::filesystem::path folder = base / (stem + std::to_string(n));
    std::error_code error;
    // An existing folder gives false without an error, so the next number is tried; a real error
    // ends the search.
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error) break;
  }
#else
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in `pattern`, which then is the path.
  if (mkdtemp(pattern.data()) != nullptr) return pattern;
#endif
  throw std::runtime_error("cannot make a scratch folder under " + base.string());
}

std::filesystem::path MemoryTemporaryFolder() {
#ifndef _WIN32
  const char* memory = "/dev/shm";
  std::error_code error;
  if (std::filesystem::is_directory(memory, error) && access(memory, W_OK | X_OK) == 0) return memory;
#endif
  return std::filesystem::temp_directory_path();
}

}  // namespace host::platform
