#include "tools/simhost/flight/host_folder.h"

#include <fstream>
#include <system_error>

namespace simhost::flight {

void PrepareHostFolder(const scenario::Scenario& scenario, const std::filesystem::path& destination) {
  std::filesystem::remove_all(destination);
  std::filesystem::create_directories(destination);
  std::filesystem::copy(scenario.hostFolder, destination, std::filesystem::copy_options::recursive);
  // The scenario reader only lets through relative paths without "..".
  for (const auto& [relative, text] : scenario.hostFiles) {
    const std::filesystem::path path = destination / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      throw std::filesystem::filesystem_error("cannot write", path, std::make_error_code(std::errc::io_error));
    }
  }
}

}  // namespace simhost::flight
