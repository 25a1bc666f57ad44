#include "tools/simhost/scenario/shipped_file.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "tools/simhost/output/folder_tree.h"

namespace simhost::scenario {
namespace {

namespace fs = std::filesystem;

// Never `folder / ""`: its trailing separator makes the next `/` take a
// path in the C++ library that a failed allocation leaves broken.
fs::path Inside(const fs::path& folder, const fs::path& relative) {
  return relative.empty() ? folder : folder / relative;
}

// Enough names to see the one meant, not a whole data folder.
constexpr std::size_t kNamesShown = 12;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Listed with the system's calls, which throw std::bad_alloc where the C++
// library's iterators would end the process.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::path& entry : output::EntriesOf(folder, error)) {
    std::string name = entry.string();
    if (name.starts_with('.')) continue;
    std::error_code kind;
    if (fs::is_directory(folder / entry, kind)) name += '/';
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The entry of `folder` that `part` names ignoring case; empty for none.
std::string Matching(const fs::path& folder, const std::string& part) {
  for (const std::string& name : NamesIn(folder)) {
    const std::string plain = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
    if (SameIgnoringCase(plain, part)) return plain;
  }
  return {};
}

std::string Listing(const fs::path& relativeFolder, const std::vector<std::string>& names) {
  std::string text = relativeFolder.empty() ? "the host folder" : relativeFolder.generic_string() + "/";
  if (names.empty()) return text + " is empty";
  text += " holds ";
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > kNamesShown) text += ", and " + std::to_string(names.size() - kNamesShown) + " more";
  return text;
}

}  // namespace

std::optional<std::string> NotShipped(const fs::path& hostFolder, const fs::path& relative) {
  fs::path reached;     // the folders of the path the host folder holds as spelt
  fs::path caseFolded;  // the same path as the host folder spells it
  bool folded = false;
  for (const fs::path& part : relative) {
    const std::string name = part.string();
    const std::string found = Matching(Inside(hostFolder, caseFolded), name);
    if (found.empty()) {
      return "no such file in the host folder (" + Listing(caseFolded, NamesIn(Inside(hostFolder, caseFolded))) +
             "); a file of the scenario's own is written { text = \"...\", new = true }";
    }
    folded = folded || found != name;
    caseFolded /= found;
    if (!folded) reached /= found;
  }
  std::error_code error;
  if (folded) {
    return "the host folder spells it \"" + caseFolded.generic_string() +
           "\"; a copy spelt otherwise lies beside it and the plug-ins may read either";
  }
  if (!fs::is_regular_file(Inside(hostFolder, reached), error)) return "is not a file in the host folder";
  return std::nullopt;
}

std::optional<std::string> AlreadyShipped(const fs::path& hostFolder, const fs::path& relative) {
  fs::path caseFolded;
  for (const fs::path& part : relative) {
    const std::string found = Matching(Inside(hostFolder, caseFolded), part.string());
    if (found.empty()) return std::nullopt;
    caseFolded /= found;
  }
  return "the host folder ships \"" + caseFolded.generic_string() + "\": \"new = true\" is for a file it does not hold";
}

}  // namespace simhost::scenario
