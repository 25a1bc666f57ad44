// Where simhost finds what ships with it: the default scenario, the host
// folder it flies in and the plug-ins. A build keeps the scenarios and the
// host folder beside the executable and the plug-ins in the build's own
// plugins/; an install keeps the scenarios and the host folder under
// share/gliding-addon and the plug-ins in lib/gliding-addon, both next to
// bin/. Both are found from the executable's folder, so an installed tree
// works wherever it is moved.
#pragma once

#include <filesystem>

namespace simhost::layout {

struct ShippedFiles {
  std::filesystem::path defaultScenario;
  std::filesystem::path hostFolder;
  std::filesystem::path plugins;
};

// For an executable in `executableFolder`: the build's layout when the
// folder holds scenarios/, the installed one otherwise.
ShippedFiles FindShippedFiles(const std::filesystem::path& executableFolder);

// For the running executable.
ShippedFiles ShippedFilesOfThisProgram();

}  // namespace simhost::layout
