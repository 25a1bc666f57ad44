#include "tools/simhost/flight/offer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>

#include "frame/tags.h"
#include "host/files/input_file.h"
#include "host/ui/window_definition.h"

namespace simhost::flight {
namespace {

namespace fs = std::filesystem;

// A window is opened from a file the plug-in names, known only when it opens;
// every window file of the folder is one it may name. A file that does not
// parse is left out: the host notes it when a plug-in opens it.
void AddWindowFiles(const fs::path& hostFolder, scenario::Offer& offer) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(hostFolder, error), end; !error && it != end; it.increment(error)) {
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code kind;
    if (extension != ".win" || !it->is_regular_file(kind)) continue;
    const host::files::InputFile input = host::files::ReadInputFile(it->path());
    if (!input.text) continue;
    const std::optional<host::ui::WindowDefinition> definition = host::ui::ParseWindowDefinition(*input.text);
    if (!definition) continue;
    scenario::WindowFileOffer file{it->path().lexically_relative(hostFolder).generic_string(), {}};
    for (const host::ui::WindowControl& c : definition->controls) file.controls.emplace_back(c.tag, c.label);
    offer.windowFiles.push_back(std::move(file));
  }
  std::sort(offer.windowFiles.begin(), offer.windowFiles.end(),
            [](const auto& a, const auto& b) { return a.file < b.file; });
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
  AddWindowFiles(hostFolder, offer);
  return offer;
}

}  // namespace simhost::flight
