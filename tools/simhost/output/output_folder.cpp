#include "tools/simhost/output/output_folder.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "host/files/input_file.h"
#include "tools/simhost/output/folder_tree.h"
#include "tools/simhost/output/output_file.h"

namespace simhost::output {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkerHeading =
    "# simhost made this folder's entries listed below and replaces them on its next run.\n";

[[noreturn]] void Refuse(const std::string& text) { throw OutputError(text); }

fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
  if (error) Refuse(path.string() + ": " + error.message());
  return resolved;
}

// True when `inner` is `outer` or lies inside it.
bool Within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// The entries the folder's marker lists; none when there is no marker.
std::set<std::string> Listed(const fs::path& folder) {
  const fs::path marker = folder / kMarkerName;
  std::set<std::string> listed;
  if (!Exists(marker)) return listed;
  const host::files::InputFile read = host::files::ReadInputFile(marker, 64 * 1024);
  if (!read.text) Refuse(marker.string() + ": " + read.problem);
  std::istringstream lines(*read.text);
  lines.exceptions(std::ios::badbit);  // running out of memory must not end the list early
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') listed.insert(line);
  }
  return listed;
}

void WriteMarker(const fs::path& folder, const std::set<std::string>& entries) {
  WriteOutputFile(folder / kMarkerName, [&](std::ostream& out) {
    out << kMarkerHeading;
    for (const std::string& e : entries) out << e << '\n';
  });
}

}  // namespace

OutputFolder::OutputFolder(const fs::path& folder, const fs::path& hostFolder, const std::vector<std::string>& entries)
    : path_(Resolved(folder)) {
  const fs::path host = Resolved(hostFolder);
  if (path_ == host) {
    Refuse("the output folder " + path_.string() + " is the host folder; choose another output folder");
  }
  if (Within(path_, host)) {
    Refuse("the output folder " + path_.string() + " lies inside the host folder " + host.string() +
           "; choose an output folder outside it");
  }
  if (Within(host, path_)) {
    Refuse("the host folder " + host.string() + " lies inside the output folder " + path_.string() +
           "; choose an output folder that does not hold it");
  }
  std::error_code error;
  const fs::file_status status = fs::status(path_, error);
  if (status.type() == fs::file_type::not_found) {
    fs::create_directories(path_, error);
    if (error) Refuse(path_.string() + ": " + error.message());
  } else if (status.type() != fs::file_type::directory) {
    Refuse("the output folder " + path_.string() + " is not a folder");
  }
  std::set<std::string> listed = Listed(path_);
  for (const std::string& entry : entries) {
    const fs::path at = path_ / entry;
    const fs::file_type type = fs::symlink_status(at, error).type();
    if (type == fs::file_type::not_found) continue;
    if (!listed.contains(entry)) {
      Refuse(at.string() + " was not made by simhost (" + (path_ / kMarkerName).string() +
             " does not list it); move it away or choose another output folder");
    }
    // A folder is cleared whole, so it must carry a marker of its own too,
    // unless there is nothing in it to lose (a run stopped before marking it).
    if (type == fs::file_type::directory &&
        fs::symlink_status(at / kMarkerName, error).type() != fs::file_type::regular &&
        !fs::is_empty(at, error)) {
      Refuse(at.string() + " is a folder without simhost's " + kMarkerName + " marker; move it away");
    }
  }
  listed.insert(entries.begin(), entries.end());
  WriteMarker(path_, listed);
}

void OutputFolder::RemoveFile(const std::string& entry) const {
  std::error_code error;
  if (fs::symlink_status(path_ / entry, error).type() == fs::file_type::regular) fs::remove(path_ / entry, error);
}

fs::path OutputFolder::FreshFolder(const std::string& entry) const {
  const fs::path folder = path_ / entry;
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  error.clear();
  if (status.type() == fs::file_type::directory) {
    // Checked when the folder was claimed: an earlier run's, marked as such
    // or empty. The marker stays to the end, so a run stopped halfway leaves
    // a folder the next one still knows as its own.
    for (const fs::path& name : EntriesOf(folder, error)) {
      if (name != kMarkerName) RemoveTree(folder / name, error);
      if (error) break;
    }
  } else if (status.type() != fs::file_type::not_found) {
    RemoveTree(folder, error);
  }
  if (!error && !fs::is_directory(folder)) fs::create_directory(folder, error);
  if (error) Refuse(folder.string() + ": " + error.message());
  if (fs::symlink_status(folder / kMarkerName, error).type() != fs::file_type::regular) WriteMarker(folder, {});
  return folder;
}

}  // namespace simhost::output
