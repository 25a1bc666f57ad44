/*
 * Works out the shipped paths from one folder, that of the running executable, or the current
 * folder when the system does not give the executable's path. Only scenarios/ is looked for on
 * disk; the paths returned may name things that do not exist.
 */
#include "tools/simhost/layout/shipped_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <iterator>
#include <string>
#include <system_error>

namespace simhost::layout {

ShippedFiles FindShippedFiles(const std::filesystem::path& executableFolder) {
  std::error_code error;
  // With the error_code overload, a folder that cannot be examined counts as absent and does not
  // throw.
  if (std::filesystem::is_directory(executableFolder / "scenarios", error)) {
    return {executableFolder / "scenarios" / "default.toml", executableFolder / "addon",
            std::filesystem::weakly_canonical(executableFolder / ".." / ".." / "plugins")};
  }
  const std::filesystem::path share = std::filesystem::weakly_canonical(executableFolder / GLIDING_SHARE_FROM_BIN);
  return {share / "scenarios" / "default.toml", share / "addon",
          std::filesystem::weakly_canonical(executableFolder / GLIDING_PLUGINS_FROM_BIN)};
}

ShippedFiles ShippedFilesOfThisProgram() {
#ifdef _WIN32
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, static_cast<DWORD>(std::size(self)));
  // A length equal to the buffer's size means the path was cut short.
  if (length == 0 || length == std::size(self)) return FindShippedFiles(std::filesystem::current_path());
  return FindShippedFiles(std::filesystem::path(std::wstring(self, length)).parent_path());
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return FindShippedFiles(error ? std::filesystem::current_path() : self.parent_path());
#endif
}

}  // namespace simhost::layout
