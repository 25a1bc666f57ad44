// The plug-ins' settings written into the flight's copy of the host folder,
// each file in its own format; the folder the copy came from is never touched.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::settings {

// The file the plug-ins and the host open at `relative` in `folder`: each
// part of the path that is not there as written is found in any case.
std::filesystem::path FileInHostFolder(const std::filesystem::path& folder, std::string_view relative);

// Rewrites Thermara.txt and Nimbra.xml in `copy` with the settings meant for
// them (the scenario's are skipped), from the text already there: the
// scenario's own, else the shipped file's. A file the copy lacks is made.
// Throws std::filesystem::filesystem_error or output::OutputError.
void WriteSettingsInto(const std::filesystem::path& copy, std::span<const scenario::Setting> settings);

}  // namespace simhost::settings
