// The version resource of a Windows image: the numbers and strings its
// properties show.
#pragma once

#include <optional>
#include <vector>

#include "tools/pe/image_reader.h"
#include "tools/pe/pe_image.h"

namespace pe {

// From the resource tree at `root` (an address in the loaded image); none when
// the tree holds no version resource.
std::optional<VersionInfo> ReadVersion(const Reader& file, const std::vector<Section>& sections, std::uint64_t root);

}  // namespace pe
