#include "tools/simhost/flight/offer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>

#include "frame/tags.h"
#include "host/files/input_file.h"
#include "host/ui/window_definition.h"
#include "tools/simhost/output/folder_tree.h"

namespace simhost::flight {
namespace {

namespace fs = std::filesystem;

bool IsWindowFile(const fs::path& name) {
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".win";
}

// A window is opened from a file the plug-in names, known only when it opens;
// every window file of the folder is one it may name. One that cannot be read
// leaves the controls unknown. Listed with the system's calls, which throw
// std::bad_alloc where the C++ library's iterators would end the process.
bool AddWindowFiles(const fs::path& hostFolder, const fs::path& relative, scenario::Offer& offer) {
  bool complete = true;
  std::error_code error;
  // Never `folder / ""`: its trailing separator makes the next `/` take a
  // path in the C++ library that a failed allocation leaves broken.
  const fs::path folder = relative.empty() ? hostFolder : hostFolder / relative;
  for (const fs::path& name : output::EntriesOf(folder, error)) {
    const fs::path path = folder / name;
    std::error_code kind;
    const fs::file_status status = fs::symlink_status(path, kind);
    if (fs::is_directory(status)) {
      complete = AddWindowFiles(hostFolder, relative / name, offer) && complete && !IsWindowFile(name);
      continue;
    }
    if (!IsWindowFile(name)) continue;
    const host::files::InputFile input =
        fs::is_regular_file(status) ? host::files::ReadInputFile(path) : host::files::InputFile{};
    const std::optional<host::ui::WindowDefinition> definition =
        input.text ? host::ui::ParseWindowDefinition(*input.text) : std::nullopt;
    if (!definition) {
      complete = false;
      continue;
    }
    scenario::WindowFileOffer file{(relative / name).generic_string(), {}};
    for (const host::ui::WindowControl& c : definition->controls) file.controls.emplace_back(c.tag, c.label);
    offer.windowFiles.push_back(std::move(file));
  }
  return complete && !error;
}

}  // namespace

scenario::Offer OfferOf(const host::Host& host, const fs::path& hostFolder) {
  scenario::Offer offer;
  for (const host::ui::Menu& menu : host.menus.All()) {
    scenario::MenuOffer m{menu.title, {}};
    for (const host::ui::MenuItem& item : menu.items) m.items.push_back(item.text);
    offer.menus.push_back(std::move(m));
  }
  for (const auto& [tag, command] : host.keys.All()) {
    offer.commands.push_back({tag, command.label, command.binding.key, command.binding.modifiers});
  }
  for (const auto& plugin : host.Plugins()) {
    for (const frame::TypePair& type : plugin->registered) {
      if (type.kind == frame::tag::view) offer.windows.push_back(type.type);
    }
  }
  const bool complete = AddWindowFiles(hostFolder, {}, offer);
  offer.controlsKnown = complete && !offer.windowFiles.empty();
  std::sort(offer.windowFiles.begin(), offer.windowFiles.end(),
            [](const auto& a, const auto& b) { return a.file < b.file; });
  return offer;
}

}  // namespace simhost::flight
