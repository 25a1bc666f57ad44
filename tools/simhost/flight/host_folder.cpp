#include "tools/simhost/flight/host_folder.h"

#include "tools/simhost/output/folder_tree.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/settings/host_files.h"

namespace simhost::flight {

void PrepareHostFolder(const scenario::Scenario& scenario, const std::filesystem::path& destination) {
  namespace fs = std::filesystem;
  // Entry by entry: the C++ library's recursive copy fails on some
  // platforms' folders ("File exists" for the folder it has just made).
  fs::create_directories(destination);
  output::CopyTree(scenario.hostFolder, destination);
  // The scenario reader only lets through relative paths without "..".
  for (const auto& [relative, text] : scenario.hostFiles) {
    const std::filesystem::path path = destination / relative;
    std::filesystem::create_directories(path.parent_path());
    const std::string& content = text;  // a structured binding cannot be captured everywhere yet
    output::WriteOutputFile(path, [&](std::ostream& out) { out << content; });
  }
  settings::WriteSettingsInto(destination, scenario.settings);
}

}  // namespace simhost::flight
