#include "frame/platform.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <system_error>

namespace frame {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The existing entry of `folder` named like `name` but for case; the smallest
// such name when several match, so the choice never depends on listing order.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  std::filesystem::path found;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name) && (found.empty() || entry < found.filename().string())) found = it->path();
  }
  return found;
}

}  // namespace

std::uint32_t CalendarSeconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

Random& PluginRandom() {
  static Random random;
  return random;
}

std::filesystem::path ResolveHostPath(std::string_view hostPath) {
  std::filesystem::path resolved;
  std::size_t start = 0;
  while (start <= hostPath.size()) {
    std::size_t end = hostPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = hostPath.size();
    const std::string_view component = hostPath.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::filesystem::path exact = resolved / std::string(component);
    std::error_code error;
    if (!std::filesystem::exists(exact, error) && component != "." && component != "..") {
      std::filesystem::path other = FindIgnoringCase(resolved, component);
      if (!other.empty()) exact = other;
    }
    resolved = exact;
  }
  return resolved;
}

std::FILE* OpenHostFile(std::string_view hostPath, const char* mode) {
  const std::filesystem::path path = ResolveHostPath(hostPath);
  if (path.empty()) return nullptr;
  return std::fopen(path.string().c_str(), mode);
}

bool DeleteHostFile(std::string_view hostPath) {
  const std::filesystem::path path = ResolveHostPath(hostPath);
  return !path.empty() && std::remove(path.string().c_str()) == 0;
}

}  // namespace frame
