#include "host/platform/scratch_folder.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace host::platform {

std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
#ifdef _WIN32
  const std::string stem = prefix + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned n = 0; n < 100000; ++n) {
    std::filesystem::path folder = base / (stem + std::to_string(n));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error) break;
  }
#else
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) != nullptr) return pattern;
#endif
  throw std::runtime_error("cannot make a scratch folder under " + base.string());
}

}  // namespace host::platform
