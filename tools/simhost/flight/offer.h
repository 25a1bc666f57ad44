// What the started plug-ins offer the user, read from the host: the menus
// they added, the key commands they defined, the windows they registered,
// and the controls of the window files in the host folder they work in.
#pragma once

#include <filesystem>

#include "host/host.h"
#include "tools/simhost/scenario/timeline_check.h"

namespace simhost::flight {

scenario::Offer OfferOf(const host::Host& host, const std::filesystem::path& hostFolder);

}  // namespace simhost::flight
