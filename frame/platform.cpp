#include "frame/platform.h"

#include <algorithm>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

// The platform's own calls, not std::filesystem: its path type brings the C++
// library's locale and conversion machinery into every plug-in.
namespace frame {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool Exists(const std::string& path) {
#ifdef _WIN32
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
#endif
}

// Calls `visit` with the name of every entry of `folder` ("." when empty).
template <class Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  const std::string where = folder.empty() ? std::string(".") : folder;
#ifdef _WIN32
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((where + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    visit(std::string_view(entry.cFileName));
  } while (FindNextFileA(search, &entry));
  FindClose(search);
#else
  DIR* listing = opendir(where.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) visit(std::string_view(entry->d_name));
  closedir(listing);
#endif
}

// The name of the existing entry of `folder` spelt like `name` but for case;
// the smallest such name when several match, so the choice never depends on
// listing order. Empty when none does.
std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
  std::string found;
  ForEachEntry(folder, [&](std::string_view entry) {
    if (entry == "." || entry == "..") return;
    if (SameIgnoringCase(entry, name) && (found.empty() || entry < found)) found = entry;
  });
  return found;
}

}  // namespace

std::uint32_t CalendarSeconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

Random& PluginRandom() {
  static Random random;
  return random;
}

std::string ResolveHostPath(std::string_view hostPath) {
  std::string resolved;
  std::size_t start = 0;
  while (start <= hostPath.size()) {
    std::size_t end = hostPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = hostPath.size();
    const std::string_view component = hostPath.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    const std::string folder = resolved;
    if (!resolved.empty()) resolved += '/';
    resolved += component;
    if (!Exists(resolved) && component != "." && component != "..") {
      const std::string other = FindIgnoringCase(folder, component);
      if (!other.empty()) resolved.replace(resolved.size() - component.size(), component.size(), other);
    }
  }
  return resolved;
}

std::FILE* OpenHostFile(std::string_view hostPath, const char* mode) {
  const std::string path = ResolveHostPath(hostPath);
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

bool DeleteHostFile(std::string_view hostPath) {
  const std::string path = ResolveHostPath(hostPath);
  return !path.empty() && std::remove(path.c_str()) == 0;
}

}  // namespace frame
