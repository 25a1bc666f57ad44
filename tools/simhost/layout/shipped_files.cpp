#include "tools/simhost/layout/shipped_files.h"

#include <system_error>

namespace simhost::layout {

ShippedFiles FindShippedFiles(const std::filesystem::path& executableFolder) {
  std::error_code error;
  if (std::filesystem::is_directory(executableFolder / "scenarios", error)) {
    return {executableFolder / "scenarios" / "default.toml", executableFolder / "addon",
            std::filesystem::weakly_canonical(executableFolder / ".." / ".." / "plugins")};
  }
  const std::filesystem::path share = std::filesystem::weakly_canonical(executableFolder / GLIDING_SHARE_FROM_BIN);
  return {share / "scenarios" / "default.toml", share / "addon", share / "addon"};
}

ShippedFiles ShippedFilesOfThisProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return FindShippedFiles(error ? std::filesystem::current_path() : self.parent_path());
}

}  // namespace simhost::layout
