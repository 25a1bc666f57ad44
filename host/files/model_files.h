// The host's own model files. A definition names its model (the value of
// "<modl>"); the model's file, "<model>.boy" at the top of the host folder,
// gives the size and rest height a definition leaves out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/files/input_file.h"
#include "host/files/object_definition.h"

namespace host::files {

// The host path of the model's file; nullopt for a name that is not a plain
// file stem (empty, or holding '/', '\', ':' or "..").
std::optional<std::string> ModelFilePath(std::string_view model);

// The definition with the size and rest height it lacks taken from its
// model's file, when that file exists and is well formed. When the file is
// needed but cannot be used, `note`, when given, says so:
// "buddy_gglider0.boy: does not exist".
// A fault plan's failure of the read comes from `fault`.
ObjectDefinition WithModelFile(ObjectDefinition definition, std::string* note = nullptr,
                               const ReadFaultQuery& fault = {});

}  // namespace host::files
