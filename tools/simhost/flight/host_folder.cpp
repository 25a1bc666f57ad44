#include "tools/simhost/flight/host_folder.h"

#include "tools/simhost/output/output_file.h"

namespace simhost::flight {

void PrepareHostFolder(const scenario::Scenario& scenario, const std::filesystem::path& destination) {
  std::filesystem::copy(scenario.hostFolder, destination, std::filesystem::copy_options::recursive);
  // The scenario reader only lets through relative paths without "..".
  for (const auto& [relative, text] : scenario.hostFiles) {
    const std::filesystem::path path = destination / relative;
    std::filesystem::create_directories(path.parent_path());
    const std::string& content = text;  // a structured binding cannot be captured everywhere yet
    output::WriteOutputFile(path, [&](std::ostream& out) { out << content; });
  }
}

}  // namespace simhost::flight
