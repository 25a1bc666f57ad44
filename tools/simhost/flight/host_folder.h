// The folder the plug-ins work in: a fresh copy of the scenario's host folder
// with the scenario's own files written over it and the settings given on
// the command line written into those, so a flight never changes the folder
// it came from.
#pragma once

#include <filesystem>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

// Fills `destination`, an empty folder simhost made, with the copy. Throws
// std::filesystem::filesystem_error or output::OutputError, naming the file.
void PrepareHostFolder(const scenario::Scenario& scenario, const std::filesystem::path& destination);

}  // namespace simhost::flight
